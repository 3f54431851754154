/*
 * Lists the establishment's announcements and runs the publish, edit and delete flows for
 * managers. fetch loads the items at announcements::kPath and returns a closure that stores the
 * raw JSON and rebuilds the card rows from it, one row per announcement. openForm and remove check
 * the manager test and the row index, then start formFlow or deleteFlow detached. Each flow opens
 * a dialog by name, awaits its result, and goes on only when that result is the boolean true.
 * After every await a QPointer to the state is checked, because the screen may have gone away
 * meanwhile.
 */
#include "screens/announcement_management_screen/announcement_management_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "screens/announcement_management_screen/announcement_form_state.h"
#include "screens/announcement_management_screen/announcements_rules.h"
#include "screens/common/assign_changed.h"
#include "screens/common/screen_components.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/pupils_api.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QVariantMap>

namespace {

// Only the JSON boolean true confirms. An empty result, false, or another value such as the string
// "true" or the number 1 does not.
bool isTrue(const DialogResult &result)
{
    const Json value = result ? qmlvalues::toJson(*result) : Json();
    return value.is_boolean() && value.get<bool>();
}

} // namespace

AnnouncementManagementScreenState::AnnouncementManagementScreenState(QObject *parent)
    : LoadableScreenState(parent, {.errorClearsAtStart = true})
{
}

AnnouncementManagementScreenState::~AnnouncementManagementScreenState() = default;

// False when there is no session or no signed-in user; otherwise the user's roles decide.
bool AnnouncementManagementScreenState::canManage() const
{
    if (!session() || !session()->user())
        return false;
    return announcements::canManage(session()->user()->roles);
}

void AnnouncementManagementScreenState::openForm(int row)
{
    // Any negative row asks for the publish form, and a row past the end is ignored. So -1, the
    // default, opens an empty form, while 0 to size-1 opens the edit form for that announcement.
    if (!canManage() || row >= m_announcements.size())
        return;
    // The announcement is copied into the flow, so a reload while the dialog is open does not
    // change what the form edits.
    quillmar::startDetached(formFlow(row < 0 ? std::nullopt : std::optional<Json>(m_announcements.at(row))));
}

void AnnouncementManagementScreenState::remove(int row)
{
    // Unlike openForm, a negative row is rejected here, because there is nothing to delete.
    if (!canManage() || row < 0 || row >= m_announcements.size())
        return;
    quillmar::startDetached(deleteFlow(m_announcements.at(row)));
}

QCoro::Task<LoadableScreenState::Apply> AnnouncementManagementScreenState::fetch(QPointer<SessionController> session,
                                                                                 const screens::LoadTracker::Load &)
{
    QString path = announcements::kPath;
    PupilsApi::ModuleItemsQuery query;
    QCoro::Task<QList<Json>> loading = session->api().pupils().moduleItems(std::move(path), std::move(query));
    // If the request throws, no closure is returned, so the rows and m_announcements stay as they
    // were.
    QList<Json> answer = co_await std::move(loading);
    co_return [this, answer = std::move(answer)]() mutable {
        // The raw list is kept next to the rows so that model row i and m_announcements[i] are the
        // same announcement. openForm and remove index by that.
        m_announcements = std::move(answer);
        QList<AnnouncementRow> rows;
        rows.reserve(m_announcements.size());
        for (const Json &announcement : m_announcements)
            rows.append({announcements::cardTitle(announcement), announcements::cardSubtitle(announcement)});
        m_rows.setRows(std::move(rows));
        emit announcementsChanged();
    };
}

QCoro::Task<> AnnouncementManagementScreenState::formFlow(std::optional<Json> announcement)
{
    const QPointer<AnnouncementManagementScreenState> self(this);
    if (!session())
        co_return;
    const bool editing = announcement.has_value();
    // The form is parented to the screen state, so it is destroyed with the state. That is why
    // nothing touches form once self is null.
    auto *form = new AnnouncementFormState(session(), std::move(announcement), this);
    QVariantMap properties{{QStringLiteral("form"), QVariant::fromValue(form)}, {QStringLiteral("editing"), editing}};
    const QString dialog = QStringLiteral("AnnouncementFormDialog");
    const DialogResult result = co_await screens::openDialog(this, dialog, std::move(properties));
    // The state went down with the screen when the screen is gone; otherwise it ends with its dialog.
    if (!self)
        co_return;
    // end() comes first so that a save answer still in flight finds the form ended; deleteLater
    // then frees the form from the event loop.
    form->end();
    form->deleteLater();
    if (!isTrue(result))
        co_return;
    // reload is awaited, so self is checked again before the snack bar.
    co_await reload();
    if (self)
        showSnackBar(announcements::kSavedMessage);
}

QCoro::Task<> AnnouncementManagementScreenState::deleteFlow(Json announcement)
{
    const QPointer<AnnouncementManagementScreenState> self(this);
    // The session is held in a QPointer because it is used again after the dialog closes.
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    QVariantMap properties{
        {QStringLiteral("announcementTitle"), announcements::memberText(announcement, "title").value_or(QString())}};
    const QString dialog = QStringLiteral("AnnouncementDeleteDialog");
    const DialogResult result = co_await screens::openDialog(this, dialog, std::move(properties));
    // A cancelled dialog, a lost session or a destroyed state sends nothing.
    if (!self || !session || !isTrue(result))
        co_return;
    try {
        Json body = announcements::deleteBody(announcement);
        // Success reloads the list with no message. An ApiException shows the server's message and
        // skips the reload. Other exceptions are not caught here.
        co_await session->api().academic().manageAnnouncement(std::move(body));
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(failure.message());
        co_return;
    }
    if (self)
        co_await reload();
}

void AnnouncementManagementScreenState::showSnackBar(const QString &text) const
{
    // Each message stays for kSnackBarMs, 4000 ms.
    SnackBars::showFor(this, text, announcements::kSnackBarMs);
}
