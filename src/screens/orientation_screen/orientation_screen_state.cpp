/*
 * Lists the orientation records the server returns and, for administrators, opens the form that
 * creates or edits one. fetch keeps the raw records and builds a card for each through the
 * orientation rules. add and edit start editFlow detached; it fetches a page of pupils and the
 * reference data, opens the OrientationForm bottom sheet with them and the record, and reloads
 * when the sheet answers true. m_preparingForm lets only one flow fetch lists at a time.
 */
#include "screens/orientation_screen/orientation_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "models/student_page.h"
#include "screens/common/assign_changed.h"
#include "screens/common/scope_end.h"
#include "screens/common/screen_components.h"
#include "screens/orientation_screen/orientation_rules.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/pupils_api.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

namespace {

OrientationCardRow cardOf(const Json &record)
{
    return {orientation::cardTitle(record), orientation::cardLines(record)};
}

// The pupils as the form's lookup offers them.
QVariantList studentOptions(const StudentPage &page)
{
    QVariantList options;
    options.reserve(page.items.size());
    for (const StudentSummary &student : page.items)
        options.append(
            QVariantMap{{QStringLiteral("id"), student.id}, {QStringLiteral("label"), student.assistedLabel()}});
    return options;
}

} // namespace

OrientationScreenState::OrientationScreenState(QObject *parent) : LoadableScreenState(parent, {})
{
    // Load-state changes are announced through contentChanged, the signal that content and
    // showsEmpty, both read from loading(), notify on.
    notifyLoadStateThrough(&OrientationScreenState::contentChanged);
}

OrientationScreenState::~OrientationScreenState() = default;

bool OrientationScreenState::canManage() const
{
    // False without a session or a signed-in user; the roles are read anew on each call, so a role
    // change shows only when the view asks again.
    return session() && session()->user() && orientation::canManage(session()->user()->roles);
}

QString OrientationScreenState::title() const
{
    return orientation::screenTitle(canManage());
}

QString OrientationScreenState::content() const
{
    // A reload keeps the cards on screen; the spinner stands alone only while nothing is listed.
    return loading() && m_records.isEmpty() ? QStringLiteral("spinner") : QStringLiteral("list");
}

void OrientationScreenState::add()
{
    if (canManage())
        quillmar::startDetached(editFlow(std::nullopt));
}

void OrientationScreenState::edit(int index)
{
    // The raw record at the card's index is passed, since cards and records are built in the same
    // order.
    if (canManage() && index >= 0 && index < m_records.size())
        quillmar::startDetached(editFlow(m_records.at(index)));
}

QCoro::Task<LoadableScreenState::Apply> OrientationScreenState::fetch(QPointer<SessionController> session,
                                                                      const screens::LoadTracker::Load &)
{
    QCoro::Task<QList<Json>> request = session->api().academic().orientationRecords();
    // A thrown request error leaves this coroutine before any closure is returned; only the
    // returned closure changes the records and the cards.
    QList<Json> answer = co_await std::move(request);
    // A failure keeps the cards of the last successful load under its message.
    co_return [this, answer = std::move(answer)]() mutable {
        m_records = std::move(answer);
        QList<OrientationCardRow> cards;
        cards.reserve(m_records.size());
        for (const Json &record : m_records)
            cards.append(cardOf(record));
        m_cards.setRows(std::move(cards));
        emit recordsChanged();
        emit contentChanged();
    };
}

QCoro::Task<> OrientationScreenState::editFlow(std::optional<Json> record)
{
    const QPointer<OrientationScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    // A press while the lists are still loading is ignored.
    if (!session || m_preparingForm)
        co_return;
    m_preparingForm = true;
    // Clears the flag on every co_return below, but only while the screen still exists.
    const screens::ScopeEnd scope([self] {
        if (self)
            self->m_preparingForm = false;
    });

    // Both requests run together, and both are awaited so that neither is left running unseen.
    PupilsApi::StudentsQuery query;
    query.itemsPerPage = orientation::kFormStudentsPerPage;
    QCoro::Task<StudentPage> studentsRequest = session->api().pupils().students(std::move(query));
    QCoro::Task<Json> referenceRequest = session->api().pupils().referenceData();
    std::optional<QString> failure;
    StudentPage page;
    Json reference;
    // When both requests fail, the pupils' message is the one shown; the reference data's message
    // only when the pupils loaded.
    try {
        page = co_await std::move(studentsRequest);
    } catch (const ApiException &error) {
        failure = error.message();
    }
    try {
        reference = co_await std::move(referenceRequest);
    } catch (const ApiException &error) {
        if (!failure)
            failure = error.message();
    }
    // The flow stops when the screen or the session was destroyed during the awaits.
    if (!self || !session)
        co_return;
    if (failure) {
        // No form without its lists; the page stays as it is and says why nothing opened.
        SnackBars::showFor(this, *failure, orientation::kSnackBarMs);
        co_return;
    }

    // Cleared before the sheet opens, so the flag covers only the list fetch; while the sheet is
    // shown, a press starts another flow.
    m_preparingForm = false;
    QVariantMap properties{{QStringLiteral("session"), QVariant::fromValue(session.data())},
                           {QStringLiteral("students"), studentOptions(page)},
                           {QStringLiteral("academicYears"), QVariant(orientation::academicYears(reference)).toList()},
                           {QStringLiteral("record"),
                            record ? qmlvalues::fromJson(*record) : QVariant::fromValue(nullptr)}};
    QCoro::Task<DialogResult> sheet =
        screens::openBottomSheet(this, QStringLiteral("OrientationForm"), std::move(properties));
    const DialogResult result = co_await std::move(sheet);
    // A dismissed sheet gives an empty result and no reload.
    if (!self || !result)
        co_return;
    const Json saved = qmlvalues::toJson(*result);
    // Only a JSON true counts as a save; any other answer leaves the cards as they are.
    if (!saved.is_boolean() || !saved.get<bool>())
        co_return;
    // Reloads so the cards show the records as the server now returns them.
    QCoro::Task<> reloading = reload();
    co_await std::move(reloading);
}
