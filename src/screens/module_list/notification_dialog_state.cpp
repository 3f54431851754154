/*
 * Holds the broadcast dialog's recipient, title, message and checked channels. The constructor
 * fills the check-box model once from the channel set's options. Any effective edit emits the
 * single changed signal, so canSend and the other properties re-read together. result() builds the
 * payload only while canSend holds.
 */
#include "screens/module_list/notification_dialog_state.h"

#include "models/qml_values.h"
#include "screens/common/assign_changed.h"

NotificationDialogState::NotificationDialogState(QObject *parent)
    : QObject(parent), m_channelOptions(new TypedRowModel<ChannelRow>(this))
{
    QList<ChannelRow> options;
    for (const compose::ChannelSet::Option &option : compose::ChannelSet::options())
        options.append({option.channel, option.label});
    m_channelOptions->setRows(std::move(options));
}

QVariant NotificationDialogState::recipientId() const
{
    return m_recipientId ? QVariant::fromValue(*m_recipientId) : QVariant::fromValue(nullptr);
}

void NotificationDialogState::setRecipientId(const QVariant &id)
{
    // Whatever recipientIdFrom yields, including none, replaces the stored id; recipientId() then
    // returns null for none.
    const std::optional<qint64> parsed = compose::recipientIdFrom(id);
    if (screens::assignChanged(m_recipientId, parsed))
        emit changed();
}

void NotificationDialogState::setTitle(const QString &title)
{
    if (screens::assignChanged(m_title, title))
        emit changed();
}

void NotificationDialogState::setMessage(const QString &message)
{
    if (screens::assignChanged(m_message, message))
        emit changed();
}

bool NotificationDialogState::canSend() const
{
    return compose::canBroadcast(m_recipientId, m_title, m_message);
}

void NotificationDialogState::setChannelChecked(const QString &channel, bool checked)
{
    // The checked set is compared before and after the change, so a call that leaves it as it was
    // emits nothing.
    const QStringList before = m_channels.channels();
    m_channels.setChecked(channel, checked);
    if (m_channels.channels() != before)
        emit changed();
}

QVariant NotificationDialogState::result() const
{
    // While canSend is false the view gets null, so it can close only with a complete payload.
    if (!canSend())
        return QVariant::fromValue(nullptr);
    return qmlvalues::fromJson(compose::broadcastResult(*m_recipientId, m_title, m_message, m_channels.channels()));
}
