#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/module_list/compose_rules.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The broadcast dialog's fields, its channel set and its send rule. The view writes the fields as
// they change and closes with `result()` when "Diffuser" is pressed.
class QUILLMAR_EXPORT NotificationDialogState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant recipientId READ recipientId WRITE setRecipientId NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(QStringList channels READ channels NOTIFY changed)
    // ChannelRow in the order of the check boxes.
    Q_PROPERTY(RowListModel *channelOptions READ channelOptions CONSTANT)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    QML_ELEMENT

public:
    struct ChannelRow {
        QString channel;
        QString label;
        QString key() const { return channel; }
        static QList<RowRole<ChannelRow>> roles()
        {
            return {{"channel", &ChannelRow::channel}, {"label", &ChannelRow::label}};
        }
    };

    explicit NotificationDialogState(QObject *parent = nullptr);

    QVariant recipientId() const;
    void setRecipientId(const QVariant &id);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    QStringList channels() const { return m_channels.channels(); }
    RowListModel *channelOptions() const { return m_channelOptions; }
    bool canSend() const;

    Q_INVOKABLE void setChannelChecked(const QString &channel, bool checked);
    // {recipient_id, title, message, channels}, trimmed; null while it cannot be sent.
    Q_INVOKABLE QVariant result() const;

signals:
    void changed();

private:
    std::optional<qint64> m_recipientId;
    QString m_title;
    QString m_message;
    compose::ChannelSet m_channels;
    TypedRowModel<ChannelRow> *m_channelOptions;
};
