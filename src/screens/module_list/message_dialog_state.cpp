#include "screens/module_list/message_dialog_state.h"

#include "models/qml_values.h"
#include "screens/common/assign_changed.h"
#include "screens/module_list/compose_rules.h"

// Keeps the message dialog's recipient, subject and content, emits one changed signal for all of
// them, and builds the send result through compose's rules.
MessageDialogState::MessageDialogState(QObject *parent) : QObject(parent) {}

QVariant MessageDialogState::recipientId() const
{
    // When there is no recipient, QML reads null rather than an invalid variant.
    return m_recipientId ? QVariant::fromValue(*m_recipientId) : QVariant::fromValue(nullptr);
}

void MessageDialogState::setRecipientId(const QVariant &id)
{
    // Anything recipientIdFrom rejects, such as 42.5 or a string, clears the recipient, which
    // turns canSend off.
    const std::optional<qint64> parsed = compose::recipientIdFrom(id);
    if (screens::assignChanged(m_recipientId, parsed))
        emit changed();
}

void MessageDialogState::setSubject(const QString &subject)
{
    if (screens::assignChanged(m_subject, subject))
        emit changed();
}

void MessageDialogState::setContent(const QString &content)
{
    if (screens::assignChanged(m_content, content))
        emit changed();
}

bool MessageDialogState::canSend() const
{
    return compose::canSendMessage(m_recipientId, m_content);
}

QVariant MessageDialogState::result() const
{
    // This check also guarantees that a recipient is present before it is dereferenced below.
    if (!canSend())
        return QVariant::fromValue(nullptr);
    return qmlvalues::fromJson(compose::messageResult(*m_recipientId, m_subject, m_content));
}
