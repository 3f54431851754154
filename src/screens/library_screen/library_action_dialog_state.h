#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class SessionController;

// One library action's dialog: what is chosen in it and the save. A refused save keeps the dialog
// open with everything typed and chosen, and says why; `saved` tells the dialog to close.
class QUILLMAR_EXPORT LibraryActionDialogState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString action READ action WRITE setAction NOTIFY actionChanged)
    // The chosen work, copy or loan, and the pupil of a loan: ids, or null.
    Q_PROPERTY(QVariant chosenId READ chosenId WRITE setChosenId NOTIFY choiceChanged)
    Q_PROPERTY(QVariant studentId READ studentId WRITE setStudentId NOTIFY choiceChanged)
    Q_PROPERTY(QString condition READ condition WRITE setCondition NOTIFY choiceChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // Why the last save failed; empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY savingChanged)
    QML_ELEMENT

public:
    explicit LibraryActionDialogState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    QString action() const { return m_action; }
    void setAction(const QString &action);
    QVariant chosenId() const;
    void setChosenId(const QVariant &id);
    QVariant studentId() const;
    void setStudentId(const QVariant &id);
    QString condition() const { return m_condition; }
    void setCondition(const QString &condition);
    bool saving() const { return m_saving; }
    QString error() const { return m_error; }

    // A pupil option of the lookup, or null when the field was emptied.
    Q_INVOKABLE void selectStudent(const QVariant &option);
    Q_INVOKABLE void save(const QString &first, const QString &second, const QString &third);
    QCoro::Task<> saveFlow(QString first, QString second, QString third);

signals:
    void sessionChanged();
    void actionChanged();
    void choiceChanged();
    void savingChanged();
    void saved();

private:
    QPointer<SessionController> m_session;
    QString m_action;
    std::optional<qint64> m_chosenId;
    std::optional<qint64> m_studentId;
    QString m_condition = QStringLiteral("good");
    bool m_saving = false;
    QString m_error;
};
