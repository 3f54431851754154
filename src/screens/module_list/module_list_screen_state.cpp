/*
 * Drives the generic record list of one module for the view. Setting the module key, embedded
 * flag, filters and width emits moduleChanged or contentChanged; the module-derived properties are
 * answered from the catalogue and from the modulelist rules, using the session user's roles. fetch
 * builds the request from the key and filters, and returns a closure that then fills m_items, the
 * cash summary, the notes report and the row model together. The user actions each run as a
 * detached coroutine. Each coroutine rechecks, through QPointer, that the state and the session
 * still exist after every await, then usually syncs, reloads and reports through a snack bar.
 */
#include "screens/module_list/module_list_screen_state.h"
#include "screens/common/scope_end.h"

#include "controllers/session_controller.h"
#include "models/module_catalogue.h"
#include "models/qml_values.h"
#include "models/record_fields.h"
#include "screens/common/assign_changed.h"
#include "screens/common/opened_screens.h"
#include "screens/common/screen_components.h"
#include "screens/module_create/module_creation.h"
#include "screens/module_list/compose_rules.h"
#include "screens/module_list/module_list_rules.h"
#include "screens/module_list/module_record_model.h"
#include "screens/module_list/modules_grid.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/pupils_api.h"
#include "widgets/notes_by_subject/notes_report.h"
#include "widgets/snack_bars/snack_bars.h"

#include <algorithm>
#include <functional>

namespace {

// Linear search by key; the pointer refers into the list that mvpModules returns by reference. An
// unknown key gives nullptr, which the property getters and canLoad turn into empty values.
const MvpModule *catalogueModule(const QString &key)
{
    const QList<MvpModule> &modules = mvpModules();
    const auto found =
        std::find_if(modules.cbegin(), modules.cend(), [&key](const MvpModule &module) { return module.key == key; });
    return found == modules.cend() ? nullptr : &*found;
}

// Converts records for QML one by one, for the recipients handed to the dialogs.
QVariantList qmlList(const QList<Json> &records)
{
    QVariantList list;
    list.reserve(records.size());
    for (const Json &record : records)
        list.append(qmlvalues::fromJson(record));
    return list;
}

// A dialog or page result as JSON; null for none (dismissed, cancelled, type not in the module).
// A dismissed dialog gives null, as a page popped without a result does.
Json resultJson(const DialogResult &result)
{
    return result ? qmlvalues::toJson(*result) : Json();
}

} // namespace

// The model and report are children of this state. content() reads hasError() and loading(), so
// the load-state notifications are routed to contentChanged.
ModuleListScreenState::ModuleListScreenState(QObject *parent)
    : LoadableScreenState(parent, {}), m_records(new ModuleRecordModel(this)), m_report(new NotesReport(this))
{
    notifyLoadStateThrough(&ModuleListScreenState::contentChanged);
}

ModuleListScreenState::~ModuleListScreenState() = default;

void ModuleListScreenState::setModuleKey(const QString &key)
{
    // Returns early when the key is unchanged, so setting the same key twice emits nothing.
    if (!screens::assignChanged(m_moduleKey, key))
        return;
    emit moduleChanged();
    // The content depends on the key through the parent grades layout, so it is announced too.
    emit contentChanged();
}

void ModuleListScreenState::setEmbedded(bool embedded)
{
    // Only floatingAction reads embedded.
    if (screens::assignChanged(m_embedded, embedded))
        emit moduleChanged();
}

void ModuleListScreenState::setFilters(const QVariantMap &filters)
{
    // Filters feed the next fetch's query and the mobile-money pupil; they do not reload by
    // themselves here.
    if (screens::assignChanged(m_filters, filters))
        emit moduleChanged();
}

void ModuleListScreenState::setWide(bool wide)
{
    // Wide only switches between table and cards, so only contentChanged is needed.
    if (screens::assignChanged(m_wide, wide))
        emit contentChanged();
}

QString ModuleListScreenState::moduleTitle() const
{
    const MvpModule *module = catalogueModule(m_moduleKey);
    return module ? module->title : QString();
}

QString ModuleListScreenState::moduleSubtitle() const
{
    const MvpModule *module = catalogueModule(m_moduleKey);
    return module ? module->subtitle : QString();
}

QString ModuleListScreenState::moduleIcon() const
{
    const MvpModule *module = catalogueModule(m_moduleKey);
    return module ? module->icon.name : QString();
}

QString ModuleListScreenState::moduleIconStyle() const
{
    const MvpModule *module = catalogueModule(m_moduleKey);
    // An unknown module falls back to the filled style.
    return ModulesGrid::iconStyleName(module ? module->icon.style : MaterialIcon::Style::Filled);
}

QVariant ModuleListScreenState::cashSummary() const
{
    // QML gets null whenever no summary is held, as for every module but "cash".
    return m_cashSummary ? qmlvalues::fromJson(*m_cashSummary) : QVariant::fromValue(nullptr);
}

QString ModuleListScreenState::content() const
{
    // "Has records" means the last applied load returned at least one item.
    return modulelist::contentName(
        modulelist::contentFor(hasError(), loading(), !m_items.isEmpty(), usesParentNotesLayout(), m_wide));
}

bool ModuleListScreenState::offline() const
{
    // Without a session the list is never shown as offline.
    return session() && session()->api().lastResponseOffline();
}

bool ModuleListScreenState::canCreate() const
{
    return canCreateModule(m_moduleKey, roles());
}

QString ModuleListScreenState::createLabel() const
{
    return modulelist::createLabel(m_moduleKey);
}

bool ModuleListScreenState::canUseMobileMoney() const
{
    return modulelist::canUseMobileMoney(roles());
}

bool ModuleListScreenState::showsMobileMoney() const
{
    return modulelist::offersMobileMoney(m_moduleKey, roles());
}

bool ModuleListScreenState::usesParentNotesLayout() const
{
    return modulelist::usesParentNotesLayout(m_moduleKey, roles());
}

QString ModuleListScreenState::floatingAction() const
{
    return modulelist::floatingAction(m_moduleKey, m_embedded);
}

QString ModuleListScreenState::offlineText() const
{
    return modulelist::kOfflineBannerText;
}

int ModuleListScreenState::entranceDelay(int index) const
{
    return modulelist::entranceDelayMs(index);
}

void ModuleListScreenState::createRecord()
{
    quillmar::startDetached(createRecordFlow());
}

void ModuleListScreenState::handleTap(int row)
{
    // Rows outside the model are ignored. The record is copied out now, so a reload during the
    // flow cannot change what the tap acts on.
    if (row < 0 || row >= m_records->count())
        return;
    quillmar::startDetached(tapFlow(m_records->record(row)));
}

void ModuleListScreenState::openMobileMoney()
{
    quillmar::startDetached(mobileMoneyFlow());
}

void ModuleListScreenState::composeMessage()
{
    quillmar::startDetached(composeMessageFlow());
}

void ModuleListScreenState::composeNotification()
{
    quillmar::startDetached(composeNotificationFlow());
}

QCoro::Task<LoadableScreenState::Apply> ModuleListScreenState::fetch(QPointer<SessionController> session,
                                                                     const screens::LoadTracker::Load &load)
{
    // The key and path are read before the first await, so the request and the applied result use
    // the module asked for even if the key changes meanwhile.
    const MvpModule *module = catalogueModule(m_moduleKey);
    const QString key = m_moduleKey;
    const QString path = module->path;
    PupilsApi::ModuleItemsQuery query;
    query.filters = modulelist::orderedFilters(m_filters);
    query.itemsPerPage = modulelist::pageSize(key, roles());
    std::optional<Json> summary;
    // Only "cash" fetches a summary, and it does so before the list; a superseded load or a
    // vanished session then drops both.
    if (key == QLatin1String("cash")) {
        QCoro::Task<Json> summing = session->api().pupils().cashSummary();
        summary = co_await std::move(summing);
        if (!load.current() || !session)
            co_return Apply();
    }
    QCoro::Task<QList<Json>> listing = session->api().pupils().moduleItems(path, query);
    QList<Json> records = co_await std::move(listing);
    // The closure is the deferred apply step: everything it sets is replaced together, so the
    // summary and the records always come from the same load.
    co_return [this, key, records = std::move(records), summary = std::move(summary)]() mutable {
        m_items = records;
        m_cashSummary = std::move(summary);
        // Only the parents' grades layout shows the report; nobody else pays for its rows.
        m_report->setRecords(usesParentNotesLayout() ? records : QList<Json>());
        // The records are copied into m_items and the report first and moved into the model last;
        // reordering these lines would hand the others a moved-from list.
        m_records->setRecords(key, std::move(records));
        emit contentChanged();
    };
}

bool ModuleListScreenState::canLoad() const
{
    return catalogueModule(m_moduleKey) != nullptr;
}

// The new session has its own client, so the offline watch is rebuilt; roles come from the
// session, so every module-derived property and offline are re-announced.
void ModuleListScreenState::sessionReplaced()
{
    watchOffline();
    emit moduleChanged();
    emit offlineChanged();
}

QCoro::Task<> ModuleListScreenState::createRecordFlow()
{
    // The guard lets each step after an await check that the screen still exists.
    const QPointer<ModuleListScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session || !canCreate())
        co_return;
    QVariantMap properties{{QStringLiteral("session"), sessionValue()}, {QStringLiteral("moduleKey"), m_moduleKey}};
    DialogResult result;
    // Grades and roll calls push the class batch page; every other module opens the creation
    // dialog.
    if (modulelist::createsByBatch(m_moduleKey)) {
        const QString screen = screens::typeName(screens::Opened::ClassBatchEntry);
        result = co_await screens::push(this, screen, std::move(properties));
    } else {
        const QString dialog = QStringLiteral("ModuleCreateDialog");
        result = co_await screens::openDialog(this, dialog, std::move(properties));
    }
    const Json outcome = resultJson(result);
    // Only a boolean result means something was saved; true means it was queued offline. A
    // dismissed dialog gives null and ends the flow quietly.
    if (!self || !session || !outcome.is_boolean())
        co_return;
    const bool queued = outcome.get<bool>();
    // Queued changes are synced before the reload, so the reload runs after the sync has finished.
    co_await session->syncOfflineChanges();
    if (!self)
        co_return;
    co_await reload();
    if (self)
        showSnackBar(modulelist::recordSavedText(queued));
}

QCoro::Task<> ModuleListScreenState::tapFlow(Json record)
{
    const QPointer<ModuleListScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    // The rules decide the request from the module and the current user; None ends the flow before
    // any network call.
    const modulelist::TapAction action = modulelist::tapAction(m_moduleKey, record, userId());
    if (action.kind == modulelist::TapAction::Kind::None)
        co_return;
    try {
        ApiClient &api = session->api();
        switch (action.kind) {
        case modulelist::TapAction::Kind::RetryDelivery:
            co_await api.pupils().retryNotificationDelivery(action.id);
            break;
        case modulelist::TapAction::Kind::MarkNotificationRead:
            co_await api.pupils().markNotificationRead(action.id);
            break;
        case modulelist::TapAction::Kind::MarkMessageRead:
            co_await api.pupils().markMessageRead(action.id);
            break;
        case modulelist::TapAction::Kind::None:
            break;
        }
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(failure.message());
        co_return;
    }
    if (!self || !session)
        co_return;
    co_await reload();
    if (!self || !session)
        co_return;
    // Runs only after a successful request and reload.
    co_await session->refreshDashboard();
}

QCoro::Task<> ModuleListScreenState::mobileMoneyFlow()
{
    const QPointer<ModuleListScreenState> self(this);
    if (!session())
        co_return;
    // The list's "student_id" filter, when it is an integer, preselects the pupil; otherwise the
    // page gets null.
    const std::optional<qint64> studentId = modulelist::mobileMoneyStudentId(m_filters);
    QVariantMap properties{{QStringLiteral("session"), sessionValue()},
                           {QStringLiteral("initialStudentId"),
                            studentId ? QVariant::fromValue(*studentId) : QVariant::fromValue(nullptr)}};
    const QString screen = screens::typeName(screens::Opened::MobileMoneyPayment);
    // The page's result is ignored; the list reloads whenever the page returns.
    co_await screens::push(this, screen, std::move(properties));
    if (!self)
        co_return;
    co_await reload();
}

QCoro::Task<> ModuleListScreenState::composeMessageFlow()
{
    const QPointer<ModuleListScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    try {
        // The recipients come from fresh reference data on every compose.
        const Json reference = co_await session->api().pupils().referenceData();
        if (!self || !session)
            co_return;
        const QList<Json> recipients = compose::recipientsFrom(reference);
        // Unlike notifications, messages with no possible recipient never open the dialog.
        if (recipients.isEmpty()) {
            showSnackBar(modulelist::kNoRecipientText);
            co_return;
        }
        QVariantMap properties{{QStringLiteral("recipients"), qmlList(recipients)}};
        const QString dialog = QStringLiteral("MessageDialog");
        const DialogResult result = co_await screens::openDialog(this, dialog, std::move(properties));
        const Json message = resultJson(result);
        // Nothing is sent unless the dialog result carries a whole-number recipient_id; a
        // dismissed dialog ends here.
        const std::optional<qint64> recipientId = record_fields::wholeNumber(message, "recipient_id");
        if (!self || !session || !recipientId)
            co_return;
        const QString content = record_fields::textOr(message, "content", QString());
        const QString subject = record_fields::textOr(message, "subject", QString());
        // A blank or whitespace-only subject is sent as no subject; any other subject is sent as
        // typed, untrimmed: " Hi " stays " Hi ".
        const std::optional<QString> subjectSent =
            subject.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(subject);
        // The send's queued flag chooses between the sent and the held-offline wording.
        const bool queued = (co_await session->api().pupils().sendMessage(content, *recipientId, subjectSent)).queued;
        if (!self || !session)
            co_return;
        co_await session->syncOfflineChanges();
        if (!self)
            co_return;
        co_await reload();
        if (self)
            showSnackBar(modulelist::messageSentText(queued));
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(failure.message());
    }
}

QCoro::Task<> ModuleListScreenState::composeNotificationFlow()
{
    const QPointer<ModuleListScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    try {
        const Json reference = co_await session->api().pupils().referenceData();
        if (!self || !session)
            co_return;
        // No recipient still opens the dialog: it says so by never enabling "Diffuser".
        QVariantMap properties{{QStringLiteral("recipients"), qmlList(compose::recipientsFrom(reference))}};
        const QString dialog = QStringLiteral("NotificationDialog");
        const DialogResult result = co_await screens::openDialog(this, dialog, std::move(properties));
        const Json broadcast = resultJson(result);
        const std::optional<qint64> recipientId = record_fields::wholeNumber(broadcast, "recipient_id");
        if (!self || !session || !recipientId)
            co_return;
        QStringList channels;
        // Only string entries of an array are kept; a missing or non-array "channels" sends an
        // empty list.
        if (const auto list = broadcast.find("channels"); list != broadcast.end() && list->is_array()) {
            for (const Json &channel : *list) {
                if (channel.is_string())
                    channels.append(json::toQString(channel.get<std::string>()));
            }
        }
        const QString title = record_fields::textOr(broadcast, "title", QString());
        const QString message = record_fields::textOr(broadcast, "message", QString());
        // The dialog yields one recipient, sent as a one-element list.
        const QList<qint64> recipientIds{*recipientId};
        // Unlike a message, no offline sync follows and the confirmation text is the same whatever
        // happens to the broadcast.
        co_await session->api().pupils().sendNotificationEvent(channels, message, recipientIds, title);
        if (!self)
            co_return;
        co_await reload();
        if (self)
            showSnackBar(modulelist::kBroadcastStartedText);
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(failure.message());
    }
}

// No session or no user gives no roles, so every role-based rule answers false and the page size
// is 50.
QStringList ModuleListScreenState::roles() const
{
    if (!session() || !session()->user())
        return {};
    return session()->user()->roles;
}

std::optional<qint64> ModuleListScreenState::userId() const
{
    if (!session() || !session()->user())
        return std::nullopt;
    return session()->user()->id;
}

QVariant ModuleListScreenState::sessionValue() const
{
    return QVariant::fromValue(session());
}

void ModuleListScreenState::watchOffline()
{
    // The previous session's connection is cut first, so a replaced client no longer drives
    // offlineChanged.
    disconnect(m_offlineWatch);
    if (session())
        m_offlineWatch = connect(&session()->api(), &ApiClient::lastResponseOfflineChanged, this,
                                 &ModuleListScreenState::offlineChanged);
}

void ModuleListScreenState::showSnackBar(const QString &text) const
{
    // Shows the text for kSnackBarMs, 4000 ms.
    SnackBars::showFor(this, text, modulelist::kSnackBarMs);
}
