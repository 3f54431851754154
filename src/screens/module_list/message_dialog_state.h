#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The message dialog's fields and its send rule. The view writes the fields as they change and
// closes with `result()` when "Envoyer" is pressed.
class QUILLMAR_EXPORT MessageDialogState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant recipientId READ recipientId WRITE setRecipientId NOTIFY changed)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    QML_ELEMENT

public:
    explicit MessageDialogState(QObject *parent = nullptr);

    QVariant recipientId() const;
    void setRecipientId(const QVariant &id);
    QString subject() const { return m_subject; }
    void setSubject(const QString &subject);
    QString content() const { return m_content; }
    void setContent(const QString &content);
    bool canSend() const;

    // {recipient_id, subject, content}, trimmed; null while it cannot be sent.
    Q_INVOKABLE QVariant result() const;

signals:
    void changed();

private:
    std::optional<qint64> m_recipientId;
    QString m_subject;
    QString m_content;
};
