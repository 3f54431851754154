/*
 * Loads the canteen overview and its records, merges them, and exposes three row lists; it also
 * opens the creation forms and sends what they build. fetch returns a function that replaces the
 * merged overview and all three lists in one step. A form reaches the user through actionsFlow or
 * openForm, then formFlow, which puts a CanteenFormState into a dialog. The form's save calls
 * submit, and submitFlow posts the change, emits saved, shows a notice and reloads. m_submitting
 * allows only one send at a time and also blocks the actions sheet.
 */
#include "screens/canteen_management_screen/canteen_management_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "screens/canteen_management_screen/canteen_form_state.h"
#include "screens/canteen_management_screen/canteen_rules.h"
#include "screens/common/assign_changed.h"
#include "screens/common/scope_end.h"
#include "screens/common/screen_components.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/school_services_api.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QDate>
#include <QtCore/QVariantMap>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <exception>

namespace {

// Entries under the key that are not objects are skipped by items before rowOf sees them.
template <typename RowOf> QList<canteen::RecordRow> rowsOf(const Json &overview, const char *key, RowOf rowOf)
{
    QList<canteen::RecordRow> rows;
    for (const Json &item : canteen::items(overview, key))
        rows.append(rowOf(item));
    return rows;
}

QString formDialog(const QString &kind)
{
    if (kind == canteen::kMenuForm)
        return QStringLiteral("CanteenMenuForm");
    if (kind == canteen::kSubscriptionForm)
        return QStringLiteral("CanteenSubscriptionForm");
    // Unknown kinds would fall to the attendance dialog, but formFlow rejects them before this is
    // called.
    return QStringLiteral("CanteenAttendanceForm");
}

} // namespace

CanteenManagementScreenState::CanteenManagementScreenState(QObject *parent)
    : LoadableScreenState(parent, {.errorClearsAtStart = true})
{
}

CanteenManagementScreenState::~CanteenManagementScreenState() = default;

void CanteenManagementScreenState::showActions()
{
    if (!m_submitting)
        quillmar::startDetached(actionsFlow());
}

void CanteenManagementScreenState::openForm(const QString &kind)
{
    quillmar::startDetached(formFlow(kind));
}

QCoro::Task<LoadableScreenState::Apply> CanteenManagementScreenState::fetch(QPointer<SessionController> session,
                                                                            const screens::LoadTracker::Load &)
{
    // Both requests run together, and both are awaited so that neither is left running unseen.
    QCoro::Task<Json> overviewRequest = session->api().schoolServices().canteenOverview();
    QCoro::Task<Json> recordsRequest = session->api().schoolServices().canteenRecords();
    Json overview;
    Json records;
    std::optional<ApiException> failure;
    std::exception_ptr unexpected;
    try {
        // The exception is caught here so that the second request is still awaited before anything
        // is rethrown.
        overview = co_await std::move(overviewRequest);
    } catch (const ApiException &error) {
        failure = error;
    } catch (...) {
        unexpected = std::current_exception();
    }
    try {
        records = co_await std::move(recordsRequest);
    } catch (const ApiException &error) {
        if (!failure)
            failure = error;
    } catch (...) {
        if (!unexpected)
            unexpected = std::current_exception();
    }
    // A non-API error wins over an API failure. When both requests fail with API errors, the
    // overview's error is the one thrown.
    if (unexpected)
        std::rethrow_exception(unexpected);
    // The lists of the last successful load stay under the message.
    if (failure)
        throw *failure;
    // Nothing changes until the returned function is applied, so a failed load leaves all three
    // lists as they were.
    co_return [this, overview = std::move(overview), records = std::move(records)] {
        m_overview = canteen::merged(overview, records);
        m_menus.setRows(rowsOf(m_overview, "menus", canteen::menuRow));
        m_subscriptions.setRows(rowsOf(m_overview, "subscriptions", canteen::subscriptionRow));
        m_attendances.setRows(rowsOf(m_overview, "attendances", canteen::attendanceRow));
        emit overviewChanged();
    };
}

QCoro::Task<> CanteenManagementScreenState::actionsFlow()
{
    const QPointer<CanteenManagementScreenState> self(this);
    QCoro::Task<DialogResult> opened = screens::openBottomSheet(this, QStringLiteral("CanteenActionsSheet"), {});
    const DialogResult chosen = co_await std::move(opened);
    // A dismissed sheet, or a result that is not a string kind, opens no form.
    if (!self || !chosen || chosen->typeId() != QMetaType::QString)
        co_return;
    QCoro::Task<> form = formFlow(chosen->toString());
    co_await std::move(form);
}

std::optional<QString> CanteenManagementScreenState::formRefusal(const QString &kind) const
{
    // A subscription needs students. An attendance needs both students and menus, and either one
    // missing gives kNoMenuText.
    const bool noStudent = canteen::items(m_overview, "students").isEmpty();
    if (kind == canteen::kSubscriptionForm && noStudent)
        return canteen::kNoStudentText;
    if (kind == canteen::kAttendanceForm && (noStudent || canteen::items(m_overview, "menus").isEmpty()))
        return canteen::kNoMenuText;
    return std::nullopt;
}

QCoro::Task<> CanteenManagementScreenState::formFlow(QString kind)
{
    const QPointer<CanteenManagementScreenState> self(this);
    if (kind != canteen::kMenuForm && kind != canteen::kSubscriptionForm && kind != canteen::kAttendanceForm)
        co_return;
    if (const std::optional<QString> refusal = formRefusal(kind)) {
        notice(*refusal);
        co_return;
    }
    // The form is parented to the screen, so it is destroyed with the screen even if the dialog
    // never returns.
    auto *form =
        new CanteenFormState(this, kind, canteen::items(m_overview, "students"), canteen::items(m_overview, "menus"),
                             canteen::dateText(QDate::currentDate()), this);
    QVariantMap properties{{QStringLiteral("form"), QVariant::fromValue(form)}};
    const QString dialog = formDialog(kind);
    QCoro::Task<DialogResult> opened = screens::openDialog(this, dialog, std::move(properties));
    co_await std::move(opened);
    // The form went down with the screen when the screen is gone; otherwise it ends with its dialog.
    if (!self)
        co_return;
    // end() comes first so that a date picker still pending finds m_open false before the deferred
    // deletion.
    form->end();
    form->deleteLater();
}

void CanteenManagementScreenState::submit(CanteenFormState *form)
{
    if (form && !m_submitting)
        quillmar::startDetached(submitFlow(form));
}

QCoro::Task<> CanteenManagementScreenState::submitFlow(QPointer<CanteenFormState> form)
{
    const QPointer<CanteenManagementScreenState> self(this);
    // The session is held in a QPointer so that the checks after the await see whether it still
    // exists.
    const QPointer<SessionController> session = this->session();
    if (!session || !form || m_submitting)
        co_return;
    // An unreadable amount here sends nothing and leaves submitting false; the form's own save
    // already shows the error.
    std::optional<Json> body = form->body();
    if (!body)
        co_return;
    // The text is read before the request because the form may be deleted while it runs.
    const QString successText = form->successText();
    setSubmitting(true);
    // Submitting is reset on every exit, including a failure and the end of the reload, so it
    // stays true while the lists reload.
    const screens::ScopeEnd scope([self] {
        if (self)
            self->setSubmitting(false);
    });
    try {
        QCoro::Task<MutationOutcome> request = session->api().schoolServices().manageCanteen(std::move(*body));
        co_await std::move(request);
    } catch (const ApiException &failure) {
        // The form stays open with what was entered, to be corrected and sent again.
        if (self)
            notice(failure.message());
        co_return;
    }
    if (!self)
        co_return;
    // The dialog may have closed during the request, taking the form with it.
    if (form)
        emit form->saved();
    notice(successText);
    QCoro::Task<> reloading = reload();
    co_await std::move(reloading);
}

void CanteenManagementScreenState::setSubmitting(bool submitting)
{
    if (screens::assignChanged(m_submitting, submitting))
        emit submittingChanged();
}

void CanteenManagementScreenState::notice(const QString &text) const
{
    SnackBars::showFor(this, text, canteen::kSnackBarMs);
}
