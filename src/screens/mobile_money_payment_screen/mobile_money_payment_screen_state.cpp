/*
 * Runs the mobile-money payment page. fetch loads pupils, fees and transactions in turn; its apply
 * step preselects a pupil and fee from the initial ids, rebuilds the transaction cards, starts
 * watching the first pending transaction and tries to settle an unsettled send. submitFlow
 * validates, asks for confirmation and initiates the payment under an idempotency key. It reuses
 * the key of an earlier send with an unknown outcome when the request is identical. A poll timer
 * drives refreshTracked on one tracked reference until that transaction stops pending;
 * m_refreshing keeps refreshes from overlapping.
 */
#include "screens/mobile_money_payment_screen/mobile_money_payment_screen_state.h"

#include "app/open_external_url.h"
#include "controllers/session_controller.h"
#include "screens/common/qml_ids.h"
#include "screens/common/screen_components.h"
#include "screens/mobile_money_payment_screen/mobile_money_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/pupils_api.h"
#include "services/school_services_api.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QUrl>

namespace {

const QString kConfirmDialog = QStringLiteral("MobileMoneyConfirmDialog");
const QString kFeesPath = QStringLiteral("/api/fees");
// Pupils and fees are read from the first page of 100 only; entries beyond it are never offered.
constexpr int kPageSize = 100;

// students() and selectedStudent() share this {id, label} shape, so the view can match the
// selected option against the list.
QVariantMap optionOf(const StudentSummary &student)
{
    return {{QStringLiteral("id"), QVariant::fromValue(student.id)},
            {QStringLiteral("label"), student.assistedLabel()}};
}

} // namespace

MobileMoneyPaymentScreenState::MobileMoneyPaymentScreenState(QObject *parent)
    : LoadableScreenState(parent, {})
    , m_pollTimer(new QTimer(this))
    , m_openUrl([](QString url) { return quillmar::openExternalUrl(std::move(url)); })
{
    m_pollTimer->setInterval(mobilemoney::kPollIntervalMs);
    // Each tick starts a detached refresh; a tick that arrives while one still runs does nothing,
    // because refreshTracked checks m_refreshing.
    connect(m_pollTimer, &QTimer::timeout, this, [this] { quillmar::startDetached(refreshTracked()); });
    // Anything bound to formStateChanged is also re-read when a load starts or ends.
    connect(this, &LoadableScreenState::loadingChanged, this, &MobileMoneyPaymentScreenState::formStateChanged);
}

MobileMoneyPaymentScreenState::~MobileMoneyPaymentScreenState() = default;

QVariant MobileMoneyPaymentScreenState::initialStudentId() const
{
    return screens::idToQml(m_initialStudentId);
}

void MobileMoneyPaymentScreenState::setInitialStudentId(const QVariant &value)
{
    // The initial ids are only stored here; they take effect at the next applied load, where the
    // preselection reads them. The signal is emitted even if the value is unchanged.
    m_initialStudentId = screens::idFromQml(value);
    emit initialChanged();
}

QVariant MobileMoneyPaymentScreenState::initialFeeId() const
{
    return screens::idToQml(m_initialFeeId);
}

void MobileMoneyPaymentScreenState::setInitialFeeId(const QVariant &value)
{
    m_initialFeeId = screens::idFromQml(value);
    emit initialChanged();
}

QVariant MobileMoneyPaymentScreenState::initialAmount() const
{
    // With no amount QML receives null, not an empty string.
    return m_initialAmount ? QVariant(*m_initialAmount) : QVariant::fromValue(nullptr);
}

void MobileMoneyPaymentScreenState::setInitialAmount(const QVariant &value)
{
    // An invalid or null value clears the amount; anything else is kept as text, so 1500 becomes
    // "1500".
    if (!value.isValid() || value.isNull())
        m_initialAmount.reset();
    else
        m_initialAmount = value.toString();
    emit initialChanged();
}

void MobileMoneyPaymentScreenState::setPollIntervalMs(int interval)
{
    if (interval == m_pollTimer->interval())
        return;
    const bool running = m_pollTimer->isActive();
    m_pollTimer->setInterval(interval);
    // A stopped timer stays stopped with the new interval; only a running one is started again.
    if (running)
        m_pollTimer->start();
    emit pollIntervalMsChanged();
}

bool MobileMoneyPaymentScreenState::offline() const
{
    // Reported as online when there is no session.
    return session() && session()->api().lastResponseOffline();
}

QVariantList MobileMoneyPaymentScreenState::students() const
{
    QVariantList options;
    for (const StudentSummary &student : m_students)
        options.append(optionOf(student));
    return options;
}

QVariantList MobileMoneyPaymentScreenState::fees() const
{
    QVariantList options;
    for (const Json &fee : m_fees) {
        // Fees without an id are left out, so positions here can differ from positions in m_fees;
        // selectedFeeIndex and selectFee count the same way.
        if (const std::optional<qint64> id = mobilemoney::feeId(fee))
            options.append(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(*id)},
                                       {QStringLiteral("label"), mobilemoney::feeLabel(fee)}});
    }
    return options;
}

QVariant MobileMoneyPaymentScreenState::selectedStudentId() const
{
    return screens::idToQml(m_selectedStudentId);
}

QVariant MobileMoneyPaymentScreenState::selectedStudent() const
{
    for (const StudentSummary &student : m_students) {
        if (m_selectedStudentId && student.id == *m_selectedStudentId)
            return optionOf(student);
    }
    return QVariant::fromValue(nullptr);
}

QVariant MobileMoneyPaymentScreenState::selectedFeeId() const
{
    return screens::idToQml(m_selectedFeeId);
}

int MobileMoneyPaymentScreenState::selectedFeeIndex() const
{
    // For fee ids 5, none, 8 with 8 selected the result is 1, since the fee without an id is
    // skipped. With no selection or no match the result is -1.
    int index = 0;
    for (const Json &fee : m_fees) {
        const std::optional<qint64> id = mobilemoney::feeId(fee);
        if (!id)
            continue;
        if (id == m_selectedFeeId)
            return index;
        ++index;
    }
    return -1;
}

void MobileMoneyPaymentScreenState::showTransactions()
{
    QList<mobilemoney::Card> cards;
    cards.reserve(m_transactions.size());
    for (const MobileMoneyTransaction &transaction : std::as_const(m_transactions))
        cards.append(mobilemoney::cardOf(transaction));
    m_cards.setRows(std::move(cards));
    emit transactionsChanged();
}

QCoro::Task<LoadableScreenState::Apply> MobileMoneyPaymentScreenState::fetch(QPointer<SessionController> session,
                                                                             const screens::LoadTracker::Load &load)
{
    PupilsApi::StudentsQuery studentsQuery;
    studentsQuery.itemsPerPage = kPageSize;
    studentsQuery.page = 1;
    QCoro::Task<StudentPage> studentsTask = session->api().pupils().students(studentsQuery);
    StudentPage students = co_await std::move(studentsTask);
    // A false load.current() means a newer load has started; the empty Apply discards this one,
    // and no further request is sent for it.
    if (!load.current() || !session)
        co_return Apply();
    PupilsApi::ModuleItemsQuery feesQuery;
    feesQuery.itemsPerPage = kPageSize;
    QCoro::Task<QList<Json>> feesTask = session->api().pupils().moduleItems(kFeesPath, feesQuery);
    QList<Json> fees = co_await std::move(feesTask);
    if (!load.current() || !session)
        co_return Apply();
    QCoro::Task<QList<MobileMoneyTransaction>> transactionsTask =
        session->api().schoolServices().mobileMoneyTransactions();
    QList<MobileMoneyTransaction> transactions = co_await std::move(transactionsTask);
    co_return [this, students = std::move(students.items), fees = std::move(fees),
               transactions = std::move(transactions)]() mutable {
        m_students = std::move(students);
        m_fees = std::move(fees);
        m_transactions = std::move(transactions);
        // The selection is recomputed from the initial ids on every applied load, replacing what
        // the user picked before the reload.
        m_selectedStudentId = mobilemoney::preselectedStudent(m_students, m_initialStudentId);
        m_selectedFeeId = mobilemoney::preselectedFee(m_fees, m_initialFeeId);
        emit listsChanged();
        emit selectionChanged();
        showTransactions();
        emit formStateChanged();
        // Hands the view the initial amount, or null, to fill the amount field.
        emit formApplied(initialAmount());
        // Runs before settleUnknownSend, so a pending transaction that settles the unknown send
        // takes over the tracked reference.
        watchFirstWaiting();
        settleUnknownSend();
    };
}

void MobileMoneyPaymentScreenState::sessionReplaced()
{
    // The link to the previous session's client is dropped before a new one is made, and
    // offlineChanged is emitted because the value may now differ.
    disconnect(m_offlineLink);
    if (session())
        m_offlineLink = connect(&session()->api(), &ApiClient::lastResponseOfflineChanged, this,
                                &MobileMoneyPaymentScreenState::offlineChanged);
    emit offlineChanged();
}

void MobileMoneyPaymentScreenState::selectStudent(const QVariant &option)
{
    // The option's id is compared with the current selection; picking the same pupil again emits
    // nothing.
    const std::optional<qint64> id = screens::idFromQml(option.toMap().value(QStringLiteral("id")));
    if (id == m_selectedStudentId)
        return;
    m_selectedStudentId = id;
    emit selectionChanged();
}

void MobileMoneyPaymentScreenState::selectFee(int index)
{
    const QVariantList options = fees();
    // The index counts only fees that have an id, as fees() lists them; an out-of-range index is
    // ignored.
    if (index < 0 || index >= options.size())
        return;
    m_selectedFeeId = screens::idFromQml(options.at(index).toMap().value(QStringLiteral("id")));
    emit selectionChanged();
}

QString MobileMoneyPaymentScreenState::amountTyped(const QString &text) const
{
    return mobilemoney::amountTyped(text);
}

void MobileMoneyPaymentScreenState::submit(const QString &amount, const QString &phone)
{
    quillmar::startDetached(submitFlow(amount, phone));
}

QCoro::Task<> MobileMoneyPaymentScreenState::submitFlow(QString amount, QString phone)
{
    const QPointer<MobileMoneyPaymentScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session || !canSubmit())
        co_return;
    // All three messages are set and emitted together, so every field shows its error at once. A
    // missing pupil stops the flow without any field message.
    m_amountError = mobilemoney::amountError(amount);
    m_phoneError = mobilemoney::phoneError(phone);
    m_feeError = m_selectedFeeId ? QString() : QStringLiteral("Sélectionnez un frais.");
    emit fieldErrorsChanged();
    if (!m_amountError.isEmpty() || !m_phoneError.isEmpty() || !m_feeError.isEmpty() || !m_selectedStudentId)
        co_return;
    const qint64 studentId = *m_selectedStudentId;
    const qint64 feeId = *m_selectedFeeId;
    // The request snapshot holds the amount from sentAmount, or an empty text, and the trimmed
    // phone; it decides whether an unsettled key may be reused.
    const mobilemoney::PaymentRequest request{studentId, feeId, mobilemoney::sentAmount(amount).value_or(QString()),
                                              phone.trimmed()};

    QVariantMap properties{{QStringLiteral("text"), mobilemoney::confirmationText(phone, amount)}};
    QCoro::Task<DialogResult> dialog = screens::openDialog(this, kConfirmDialog, std::move(properties));
    const DialogResult confirmed = co_await std::move(dialog);
    if (!self || !session || !confirmed || confirmed->typeId() != QMetaType::Bool || !confirmed->toBool())
        co_return;

    setSubmitting(true);
    setError(std::nullopt);
    // References already listed before sending; settleUnknownSend ignores them, so only a newly
    // listed transaction can answer an unknown send.
    QSet<QString> listedBefore;
    for (const MobileMoneyTransaction &transaction : std::as_const(m_transactions))
        listedBefore.insert(transaction.referenceId);
    QString key;
    try {
        // An identical request after an unknown outcome reuses its key, so the server can
        // recognise the retry. Any other request drops the unsettled send and fetches a fresh key.
        if (m_unsettledSend && m_unsettledSend->request == request) {
            key = m_unsettledSend->idempotencyKey;
        } else {
            m_unsettledSend.reset();
            QCoro::Task<QString> fresh = session->api().newIdempotencyKey();
            key = co_await std::move(fresh);
            if (!self || !session)
                co_return;
        }
        QCoro::Task<MobileMoneyTransaction> sending =
            session->api().schoolServices().initiateMobileMoney(request.amount, feeId, phone, studentId, key);
        const MobileMoneyTransaction answer = co_await std::move(sending);
        if (!self)
            co_return;
        m_unsettledSend.reset();
        // A server that hands back a request the page already shows has asked for no new debit.
        const bool known = std::any_of(m_transactions.cbegin(), m_transactions.cend(),
                                       [&answer](const MobileMoneyTransaction &listed) {
            return listed.referenceId == answer.referenceId;
        });
        upsert(answer);
        // The polled reference switches to this answer, even if another transaction was being
        // watched.
        startPolling(answer.referenceId);
        showSnackBar(known ? mobilemoney::alreadySentMessage(answer) : mobilemoney::sentMessage(answer));
    } catch (const ApiException &failure) {
        if (!self)
            co_return;
        setError(failure.message());
        // The operator may already be asking the payer: a second press must not become a second
        // debit, and the request the server may hold has to show up.
        if (mobilemoney::outcomeUnknown(failure) && !key.isEmpty()) {
            if (!m_unsettledSend || m_unsettledSend->idempotencyKey != key)
                m_unsettledSend = UnsettledSend{request, key, std::move(listedBefore)};
            // The list is reloaded in the background so a request the server may hold can appear
            // and settle the send.
            quillmar::startDetached(reloadRequests());
        } else {
            // A definite failure clears the record, so the next press asks for a fresh key.
            m_unsettledSend.reset();
        }
    }
    if (self)
        setSubmitting(false);
}

void MobileMoneyPaymentScreenState::checkNow(const QString &reference)
{
    // Switches the tracked reference without touching the timer and refreshes it once now.
    m_trackedReference = reference;
    emit watchChanged();
    quillmar::startDetached(refreshTracked());
}

QCoro::Task<> MobileMoneyPaymentScreenState::refreshTracked()
{
    const QPointer<MobileMoneyPaymentScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    // Nothing runs without a tracked reference or while another refresh is in flight.
    if (!session || !m_trackedReference || m_refreshing)
        co_return;
    m_refreshing = true;
    // Copied so that, after the await, a change of the tracked reference can be detected.
    const QString reference = *m_trackedReference;
    try {
        QCoro::Task<MobileMoneyTransaction> request = session->api().schoolServices().mobileMoneyTransaction(reference);
        const MobileMoneyTransaction answer = co_await std::move(request);
        if (!self)
            co_return;
        upsert(answer);
        // The watch may have moved to a request sent meanwhile: only the watched one may end it.
        if (!answer.isPending() && m_trackedReference == reference) {
            stopPolling();
            showSnackBar(mobilemoney::settledMessage(answer));
        }
    } catch (const ApiException &failure) {
        // Without a connection the next tick simply tries again.
        if (self && failure.code() != QLatin1String("network_error"))
            setError(failure.message());
    }
    if (self)
        m_refreshing = false;
}

void MobileMoneyPaymentScreenState::openReceipt(const QString &reference)
{
    quillmar::startDetached(openReceiptFlow(reference));
}

QCoro::Task<> MobileMoneyPaymentScreenState::openReceiptFlow(QString reference)
{
    const QPointer<MobileMoneyPaymentScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    // Marks which receipt is being opened; it is cleared at the end whether opening worked or not.
    setOpeningReceipt(reference);
    QString failure;
    try {
        QCoro::Task<QUrl> link = session->api().schoolServices().mobileMoneyReceiptUrl(reference);
        const QUrl address = co_await std::move(link);
        if (!self)
            co_return;
        QCoro::Task<bool> opening = m_openUrl(address.toString());
        const bool opened = co_await std::move(opening);
        // A false from the opener is turned into an ApiException, so it reaches the same catch as
        // a failed link request.
        if (!opened)
            throw ApiException(QStringLiteral("receipt_open_failed"), mobilemoney::kReceiptOpenFailed);
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (const std::exception &) {
        // Any other exception gets the same receipt message.
        failure = mobilemoney::kReceiptOpenFailed;
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        showSnackBar(failure);
    setOpeningReceipt(std::nullopt);
}

QCoro::Task<> MobileMoneyPaymentScreenState::reloadRequests()
{
    const QPointer<MobileMoneyPaymentScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    try {
        QCoro::Task<QList<MobileMoneyTransaction>> loading = session->api().schoolServices().mobileMoneyTransactions();
        QList<MobileMoneyTransaction> transactions = co_await std::move(loading);
        if (!self)
            co_return;
        // Replaces the whole list rather than merging into it, then rebuilds the cards and re-runs
        // watching and settling.
        m_transactions = std::move(transactions);
        showTransactions();
        watchFirstWaiting();
        settleUnknownSend();
    } catch (const ApiException &) {
        // The failed send's own message stays in the error card; the next load tries again.
    }
}

void MobileMoneyPaymentScreenState::settleUnknownSend()
{
    if (!m_unsettledSend)
        return;
    // The first transaction not listed before the send and allowed by mayAnswer is taken as the
    // answer. It clears the unsettled send and the error, is tracked if still pending, and is
    // announced once. Later matches are ignored.
    for (const MobileMoneyTransaction &transaction : std::as_const(m_transactions)) {
        if (m_unsettledSend->listedBefore.contains(transaction.referenceId) ||
            !mobilemoney::mayAnswer(transaction, m_unsettledSend->request))
            continue;
        m_unsettledSend.reset();
        setError(std::nullopt);
        if (transaction.isPending())
            startPolling(transaction.referenceId);
        showSnackBar(transaction.isPending() ? mobilemoney::sentMessage(transaction)
                                             : mobilemoney::settledMessage(transaction));
        return;
    }
}

void MobileMoneyPaymentScreenState::watchFirstWaiting()
{
    // Only the first pending transaction is tracked; other pending ones are not polled.
    for (const MobileMoneyTransaction &transaction : std::as_const(m_transactions)) {
        if (transaction.isPending()) {
            startPolling(transaction.referenceId);
            return;
        }
    }
}

void MobileMoneyPaymentScreenState::startPolling(const QString &reference)
{
    m_trackedReference = reference;
    // Starting the timer also restarts it when it is already running, so the next tick comes one
    // full interval from now.
    m_pollTimer->start();
    emit watchChanged();
}

void MobileMoneyPaymentScreenState::stopPolling()
{
    m_pollTimer->stop();
    m_trackedReference.reset();
    emit watchChanged();
}

void MobileMoneyPaymentScreenState::upsert(const MobileMoneyTransaction &transaction)
{
    // The upserted list replaces the stored one, and the cards are rebuilt from it.
    m_transactions = mobilemoney::upserted(m_transactions, transaction);
    showTransactions();
}

void MobileMoneyPaymentScreenState::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
    // Anything bound to formStateChanged is re-read with the new submitting value.
    emit formStateChanged();
}

void MobileMoneyPaymentScreenState::setOpeningReceipt(std::optional<QString> reference)
{
    m_openingReceipt = std::move(reference);
    // Emitted on every call, even when the reference is unchanged.
    emit openingReceiptChanged();
}

void MobileMoneyPaymentScreenState::showSnackBar(const QString &text)
{
    SnackBars::showFor(this, text, mobilemoney::kSnackBarMs);
}
