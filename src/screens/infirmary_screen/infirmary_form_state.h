#pragma once

#include "models/student_summary.h"
#include "quillmar_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class SessionController;

// The values of one opened visit or protocol dialog, and its save. The screen makes one per
// opening, over the pupils the server just gave, and ends it when the dialog closes: an answer
// that arrives after that touches nothing. `saved` tells the dialog to close with true; a failed
// save keeps everything typed and chosen. One save runs at a time: a press while one is out sends
// nothing, so a double press cannot record the same visit twice.
class QUILLMAR_EXPORT InfirmaryFormState : public QObject {
    Q_OBJECT
    // [{id, label, fullName}] in the server's order; label is the lookup's line.
    Q_PROPERTY(QVariantList students READ students CONSTANT)
    // The chosen pupil's position in `students`; -1 when none is chosen.
    Q_PROPERTY(int studentIndex READ studentIndex WRITE setStudentIndex NOTIFY valuesChanged)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY valuesChanged)
    Q_PROPERTY(QString care READ care WRITE setCare NOTIFY valuesChanged)
    Q_PROPERTY(QString incident READ incident WRITE setIncident NOTIFY valuesChanged)
    Q_PROPERTY(bool parentNotified READ parentNotified WRITE setParentNotified NOTIFY valuesChanged)
    Q_PROPERTY(QString protocol READ protocol WRITE setProtocol NOTIFY valuesChanged)
    Q_PROPERTY(QString reviewDueAt READ reviewDueAt WRITE setReviewDueAt NOTIFY valuesChanged)
    // A save is out: "Enregistrer" waits for its answer or failure.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // What a press of "Enregistrer" found missing, shown by its field; empty once it is given.
    Q_PROPERTY(QString studentError READ studentError NOTIFY checksChanged)
    Q_PROPERTY(QString reasonError READ reasonError NOTIFY checksChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the infirmary screen")

public:
    enum class Kind { Visit, Protocol };

    InfirmaryFormState(SessionController *session, Kind kind, QList<StudentSummary> students,
                       QObject *parent = nullptr);

    QVariantList students() const;
    int studentIndex() const { return m_studentIndex; }
    void setStudentIndex(int index);
    std::optional<qint64> studentId() const;
    QString reason() const { return m_reason; }
    void setReason(const QString &text);
    QString care() const { return m_care; }
    void setCare(const QString &text);
    QString incident() const { return m_incident; }
    void setIncident(const QString &text);
    bool parentNotified() const { return m_parentNotified; }
    void setParentNotified(bool notified);
    QString protocol() const { return m_protocol; }
    void setProtocol(const QString &text);
    QString reviewDueAt() const { return m_reviewDueAt; }
    void setReviewDueAt(const QString &text);
    bool saving() const { return m_saving; }
    QString studentError() const { return m_studentError; }
    QString reasonError() const { return m_reasonError; }

    // Nothing is sent while a pupil or the reason is missing (the missing field says so), or while
    // an earlier save is out.
    Q_INVOKABLE void save();
    QCoro::Task<> saveFlow();

    // The dialog is gone: nothing may show or change any more.
    void end() { m_ended = true; }

signals:
    void valuesChanged();
    void savingChanged();
    void checksChanged();
    void saved();

private:
    template <typename T> void assign(T &field, const T &value);
    void setSaving(bool saving);
    void setChecks(QString studentError, QString reasonError);

    QPointer<SessionController> m_session;
    Kind m_kind;
    QList<StudentSummary> m_students;
    int m_studentIndex = -1;
    QString m_reason;
    QString m_care;
    QString m_incident;
    bool m_parentNotified = false;
    QString m_protocol;
    QString m_reviewDueAt;
    bool m_saving = false;
    bool m_ended = false;
    QString m_studentError;
    QString m_reasonError;
};
