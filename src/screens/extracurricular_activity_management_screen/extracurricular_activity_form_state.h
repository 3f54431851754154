#pragma once

#include "quillmar_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class SessionController;

// The creation dialog's values and its save. The screen makes one per opening and ends it when
// the dialog closes: an answer or a picker that completes after that touches nothing. `saved`
// tells the dialog to close with true; a refused save keeps everything entered.
class QUILLMAR_EXPORT ExtracurricularActivityFormState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY valuesChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY valuesChanged)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY valuesChanged)
    Q_PROPERTY(QString capacity READ capacity WRITE setCapacity NOTIFY valuesChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY valuesChanged)
    Q_PROPERTY(bool parentAuthorization READ parentAuthorization WRITE setParentAuthorization NOTIFY valuesChanged)
    // "15/03/2026 à 09:05"
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY valuesChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the extracurricular activities screen")

public:
    // `context` is the QML object whose engine opens the date and time pickers.
    ExtracurricularActivityFormState(SessionController *session, QDateTime start, QObject *context,
                                     QObject *parent = nullptr);

    QVariantList kinds() const;
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString title() const { return m_title; }
    void setTitle(const QString &text);
    QString location() const { return m_location; }
    void setLocation(const QString &text);
    QString capacity() const { return m_capacity; }
    void setCapacity(const QString &text);
    QString description() const { return m_description; }
    void setDescription(const QString &text);
    bool parentAuthorization() const { return m_parentAuthorization; }
    void setParentAuthorization(bool required);
    QDateTime start() const { return m_start; }
    QString startLabel() const;
    bool saving() const { return m_saving; }

    // Date picker, then time picker; the start changes only when both are confirmed.
    Q_INVOKABLE void pickDateTime();
    Q_INVOKABLE void save();
    QCoro::Task<> pickDateTimeFlow();
    QCoro::Task<> saveFlow();

    // The dialog is gone: nothing may show or change any more.
    void end() { m_ended = true; }

signals:
    void valuesChanged();
    void savingChanged();
    void saved();

private:
    template <typename T> void assign(T &field, const T &value);
    void setSaving(bool saving);

    QPointer<SessionController> m_session;
    QPointer<QObject> m_context;
    QString m_kind;
    QString m_title;
    QString m_location;
    QString m_capacity;
    QString m_description;
    bool m_parentAuthorization = false;
    QDateTime m_start;
    bool m_saving = false;
    bool m_ended = false;
};
