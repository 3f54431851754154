/*
 * Edits one announcement, a new one when no record is given, from the texts the dialog types. The
 * constructor seeds title and content from the record, empty when missing, and the target from it
 * or kDefaultTarget. saveFlow builds the body through saveBody and shows the required-fields
 * message when it gives none; otherwise it posts the body with the saving flag raised, then emits
 * saved or shows the failure.
 */
#include "screens/announcement_management_screen/announcement_form_state.h"

#include "controllers/session_controller.h"
#include "screens/announcement_management_screen/announcements_rules.h"
#include "screens/common/assign_changed.h"
#include "screens/common/scope_end.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "widgets/snack_bars/snack_bars.h"

AnnouncementFormState::AnnouncementFormState(SessionController *session, std::optional<Json> announcement,
                                             QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_announcement(std::move(announcement))
    , m_title(m_announcement ? announcements::memberText(*m_announcement, "title").value_or(QString()) : QString())
    , m_content(m_announcement ? announcements::memberText(*m_announcement, "content").value_or(QString()) : QString())
    , m_target(m_announcement
                   ? announcements::memberText(*m_announcement, "target").value_or(announcements::kDefaultTarget)
                   : announcements::kDefaultTarget)
{
}

void AnnouncementFormState::setTitle(const QString &title)
{
    if (screens::assignChanged(m_title, title))
        emit textsChanged();
}

void AnnouncementFormState::setContent(const QString &content)
{
    if (screens::assignChanged(m_content, content))
        emit textsChanged();
}

void AnnouncementFormState::setTarget(const QString &target)
{
    if (screens::assignChanged(m_target, target))
        emit textsChanged();
}

QStringList AnnouncementFormState::audienceKeys() const
{
    QStringList keys;
    // Keys and labels both walk audiences() in its order, so index i of one names the same
    // audience as index i of the other.
    for (const announcements::Audience &audience : announcements::audiences())
        keys.append(audience.key);
    return keys;
}

QStringList AnnouncementFormState::audienceLabels() const
{
    QStringList labels;
    for (const announcements::Audience &audience : announcements::audiences())
        labels.append(audience.label);
    return labels;
}

QList<int> AnnouncementFormState::suggestionIndices(const QString &typed) const
{
    return announcements::suggestionIndices(typed);
}

void AnnouncementFormState::save()
{
    quillmar::startDetached(saveFlow());
}

QCoro::Task<> AnnouncementFormState::saveFlow()
{
    const QPointer<AnnouncementFormState> self(this);
    const QPointer<SessionController> session = m_session;
    // A tap while a save is running, once open() is false or without a session sends nothing.
    if (!session || m_saving || !open())
        co_return;
    std::optional<Json> body = announcements::saveBody(m_announcement, m_title, m_content, m_target);
    if (!body) {
        SnackBars::showFor(this, announcements::kRequiredMessage, announcements::kSnackBarMs);
        co_return;
    }
    setSaving(true);
    // Lowers the saving flag however the flow ends, but only while the form still exists and
    // open() holds.
    const screens::ScopeEnd scope([self, this] {
        if (self && open())
            setSaving(false);
    });
    try {
        Json sent = std::move(*body);
        co_await session->api().academic().manageAnnouncement(std::move(sent));
        // Rechecked after the await; a form deleted or no longer open meanwhile neither emits
        // saved nor shows the failure.
        if (self && open())
            emit saved();
    } catch (const ApiException &failure) {
        if (self && open())
            SnackBars::showFor(this, failure.message(), announcements::kSnackBarMs);
    }
}

void AnnouncementFormState::end()
{
    m_ended = true;
}

void AnnouncementFormState::setSaving(bool saving)
{
    if (screens::assignChanged(m_saving, saving))
        emit savingChanged();
}
