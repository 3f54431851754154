/*
 * Backs the canteen billing screen. It loads the billing map, shows its invoices and payment
 * requests as keyed rows, and runs the generate, pay, declare and validate actions. Each public
 * entry point checks the row index, the role or the invoice's menu entries against the stored map
 * before it starts a detached flow. Generate, declare and validate all go through action().
 * action() marks the body's key pending until the reload after the server's answer has finished.
 * In that time another press with the same key sends nothing, and generating() reads the same
 * pending list.
 */
#include "screens/canteen_billing_screen/canteen_billing_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "screens/canteen_billing_screen/canteen_billing_rules.h"
#include "screens/canteen_management_screen/canteen_rules.h"
#include "screens/common/assign_changed.h"
#include "screens/common/opened_screens.h"
#include "screens/common/scope_end.h"
#include "screens/common/screen_components.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/school_services_api.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QDate>
#include <QtCore/QVariantMap>

CanteenBillingScreenState::CanteenBillingScreenState(QObject *parent)
    : LoadableScreenState(parent, {.errorClearsAtStart = true})
{
}

CanteenBillingScreenState::~CanteenBillingScreenState() = default;

bool CanteenBillingScreenState::staff() const
{
    // No session or no signed-in user means not staff.
    return session() && session()->user() && canteen_billing::isStaff(session()->user()->roles);
}

QList<Json> CanteenBillingScreenState::invoices() const
{
    // Both lists are read from the stored map on every call, so row indices always refer to the
    // last applied load.
    return canteen::items(m_billing, "invoices");
}

QList<Json> CanteenBillingScreenState::requests() const
{
    return canteen::items(m_billing, "requests");
}

// All rows are rebuilt on each load. The validatable flags use the roles read at that moment.
void CanteenBillingScreenState::showRows()
{
    QList<canteen_billing::InvoiceRow> invoiceRows;
    for (const Json &invoice : invoices()) {
        canteen_billing::InvoiceRow row = canteen_billing::invoiceRow(invoice);
        row.entries = canteen_billing::menuEntries(m_billing, invoice);
        row.actionKey = canteen_billing::invoiceActionKey(invoice);
        invoiceRows.append(std::move(row));
    }
    m_invoiceRows.setRows(std::move(invoiceRows));

    QList<canteen_billing::RequestRow> requestRows;
    const bool isStaff = staff();
    for (const Json &request : requests()) {
        canteen_billing::RequestRow row = canteen_billing::requestRow(request, isStaff);
        row.actionKey = canteen_billing::requestActionKey(request);
        requestRows.append(std::move(row));
    }
    m_requestRows.setRows(std::move(requestRows));
}

bool CanteenBillingScreenState::generating() const
{
    // Builds the key the same way generateMonth's body does, so the two always agree.
    return pending(canteen_billing::actionKey(canteen_billing::generateBody(QDate::currentDate())));
}

void CanteenBillingScreenState::generateMonth()
{
    // No pending check is needed here; action() refuses a key that is already pending.
    if (staff())
        quillmar::startDetached(action(canteen_billing::generateBody(QDate::currentDate())));
}

void CanteenBillingScreenState::pay(int row)
{
    const QList<Json> all = invoices();
    // Payment is offered only for an invoice whose menu has the mobile-money entry, that is, an
    // open one with mtn_enabled.
    if (row >= 0 && row < all.size() &&
        canteen_billing::menuEntries(m_billing, all.at(row)).contains(canteen_billing::kPayEntry))
        quillmar::startDetached(payFlow(all.at(row)));
}

void CanteenBillingScreenState::requestValidation(int row)
{
    const QList<Json> all = invoices();
    // The pending check comes before the dialog, so a press during a declaration already being
    // sent does not open a second one.
    if (row >= 0 && row < all.size() &&
        canteen_billing::menuEntries(m_billing, all.at(row)).contains(canteen_billing::kValidationEntry) &&
        !pending(canteen_billing::invoiceActionKey(all.at(row))))
        quillmar::startDetached(requestValidationFlow(all.at(row)));
}

void CanteenBillingScreenState::validate(int row)
{
    const QList<Json> all = requests();
    // Only staff, and only for a request that is still "submitted".
    if (staff() && row >= 0 && row < all.size() && canteen_billing::waitsForValidation(all.at(row)))
        quillmar::startDetached(action(canteen_billing::validateBody(all.at(row))));
}

QCoro::Task<LoadableScreenState::Apply> CanteenBillingScreenState::fetch(QPointer<SessionController> session,
                                                                         const screens::LoadTracker::Load &)
{
    QCoro::Task<Json> request = session->api().schoolServices().canteenBilling();
    Json answer = co_await std::move(request);
    // A failure keeps the invoices of the last successful load under its message.
    co_return [this, answer = std::move(answer)]() mutable {
        m_billing = std::move(answer);
        showRows();
        emit billingChanged();
    };
}

QCoro::Task<> CanteenBillingScreenState::action(Json body)
{
    const QPointer<CanteenBillingScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    // The key is taken before body is moved into the request.
    const QString key = canteen_billing::actionKey(body);
    if (!session || pending(key))
        co_return;
    // A copy is kept because body is moved away, while doneMessage still needs its action.
    const Json sent = body;
    // Until the reload that shows its outcome: the old list would still offer the same press.
    setPending(key, true);
    // The callback clears the key when this scope ends: on the failure path, on the early return,
    // and after the reload. It checks self because the state may already be destroyed.
    const screens::ScopeEnd scope([self, key] {
        if (self)
            self->setPending(key, false);
    });
    Json answer;
    try {
        QCoro::Task<Json> request = session->api().schoolServices().manageCanteenBilling(std::move(body));
        answer = co_await std::move(request);
    } catch (const ApiException &failure) {
        // A failure shows the server's message and skips the reload, so the list stays as it was.
        if (self)
            SnackBars::showFor(this, failure.message(), canteen_billing::kSnackBarMs);
        co_return;
    }
    if (!self)
        co_return;
    // The message waits for the reload, so it appears once the list already shows the outcome.
    QCoro::Task<> reloading = reload();
    co_await std::move(reloading);
    // A press that says nothing reads as one that did nothing.
    const QString done = canteen_billing::doneMessage(sent, answer);
    if (self && !done.isEmpty())
        SnackBars::showFor(this, done, canteen_billing::kSnackBarMs);
}

QCoro::Task<> CanteenBillingScreenState::payFlow(Json invoice)
{
    const QPointer<CanteenBillingScreenState> self(this);
    if (!session())
        co_return;
    const canteen_billing::Payment payment = canteen_billing::paymentFor(invoice);
    // Missing values reach QML as null instead of being left out of the map.
    const auto orNull = [](const auto &value) {
        return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
    };
    QVariantMap properties{{QStringLiteral("session"), QVariant::fromValue(session())},
                           {QStringLiteral("initialStudentId"), orNull(payment.studentId)},
                           {QStringLiteral("initialFeeId"), orNull(payment.feeId)},
                           {QStringLiteral("initialAmount"), orNull(payment.amount)}};
    const QString screen = screens::typeName(screens::Opened::MobileMoneyPayment);
    QCoro::Task<QVariant> page = screens::push(this, screen, std::move(properties));
    // The page's result is ignored; the list is reloaded whatever happened there.
    co_await std::move(page);
    if (!self)
        co_return;
    QCoro::Task<> reloading = reload();
    co_await std::move(reloading);
}

QCoro::Task<> CanteenBillingScreenState::requestValidationFlow(Json invoice)
{
    const QPointer<CanteenBillingScreenState> self(this);
    const QString dialog = QStringLiteral("CanteenValidationRequestDialog");
    QCoro::Task<DialogResult> opened = screens::openDialog(this, dialog, {});
    const DialogResult result = co_await std::move(opened);
    // A result that is not a map converts to an empty map, which sends nothing.
    const QVariantMap entered = result ? result->toMap() : QVariantMap();
    // Only "Envoyer" gives the typed texts; any other way out sends nothing.
    if (!self || !entered.contains(QStringLiteral("reference")) || !entered.contains(QStringLiteral("note")))
        co_return;
    Json body = canteen_billing::requestValidationBody(invoice, entered.value(QStringLiteral("reference")).toString(),
                                                       entered.value(QStringLiteral("note")).toString());
    // action() checks the key again, because it is set only once sending starts.
    QCoro::Task<> sending = action(std::move(body));
    co_await std::move(sending);
}

void CanteenBillingScreenState::setPending(const QString &key, bool running)
{
    // No change and no signal when the state is already as asked. removeAll keeps the list free of
    // duplicates.
    if (running == m_pending.contains(key))
        return;
    if (running)
        m_pending.append(key);
    else
        m_pending.removeAll(key);
    emit pendingChanged();
}
