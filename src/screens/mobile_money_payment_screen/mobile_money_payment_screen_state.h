#pragma once

#include "models/mobile_money_transaction.h"
#include "models/student_summary.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "screens/mobile_money_payment_screen/mobile_money_rules.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The mobile-money page: the pupils, fees and recent requests it offers, the payment request it
// sends, and the watch of one waiting request until the operator settles it. The watch timer is a
// child of this state, so leaving the page ends all polling.
class QUILLMAR_EXPORT MobileMoneyPaymentScreenState : public LoadableScreenState {
    Q_OBJECT
    // The values a load puts into the form; null when the opener gave none.
    Q_PROPERTY(QVariant initialStudentId READ initialStudentId WRITE setInitialStudentId NOTIFY initialChanged)
    Q_PROPERTY(QVariant initialFeeId READ initialFeeId WRITE setInitialFeeId NOTIFY initialChanged)
    Q_PROPERTY(QVariant initialAmount READ initialAmount WRITE setInitialAmount NOTIFY initialChanged)
    // The watch period; changing it restarts a running watch with the new period.
    Q_PROPERTY(int pollIntervalMs READ pollIntervalMs WRITE setPollIntervalMs NOTIFY pollIntervalMsChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    // True when the client's last answer came from the offline cache.
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    // [{id, label}] of the pupils and of the fees that have an id.
    Q_PROPERTY(QVariantList students READ students NOTIFY listsChanged)
    Q_PROPERTY(QVariantList fees READ fees NOTIFY listsChanged)
    Q_PROPERTY(QVariant selectedStudentId READ selectedStudentId NOTIFY selectionChanged)
    // The pupil option matching the selection, or null.
    Q_PROPERTY(QVariant selectedStudent READ selectedStudent NOTIFY selectionChanged)
    Q_PROPERTY(QVariant selectedFeeId READ selectedFeeId NOTIFY selectionChanged)
    // Index of the selected fee in `fees`, -1 without one.
    Q_PROPERTY(int selectedFeeIndex READ selectedFeeIndex NOTIFY selectionChanged)
    // mobilemoney::Card in the order shown.
    Q_PROPERTY(RowListModel *transactions READ transactionModel CONSTANT)
    Q_PROPERTY(QString openingReceipt READ openingReceipt NOTIFY openingReceiptChanged)
    Q_PROPERTY(QString trackedReference READ trackedReference NOTIFY watchChanged)
    Q_PROPERTY(bool polling READ polling NOTIFY watchChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY formStateChanged)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY formStateChanged)
    // The field messages of the last send; empty when the field was valid.
    Q_PROPERTY(QString amountError READ amountError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString phoneError READ phoneError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString feeError READ feeError NOTIFY fieldErrorsChanged)
    QML_ELEMENT

public:
    using UrlOpener = std::function<QCoro::Task<bool>(QString)>;

    explicit MobileMoneyPaymentScreenState(QObject *parent = nullptr);
    ~MobileMoneyPaymentScreenState() override;

    QVariant initialStudentId() const;
    void setInitialStudentId(const QVariant &value);
    QVariant initialFeeId() const;
    void setInitialFeeId(const QVariant &value);
    QVariant initialAmount() const;
    void setInitialAmount(const QVariant &value);
    int pollIntervalMs() const { return m_pollTimer->interval(); }
    void setPollIntervalMs(int interval);

    bool submitting() const { return m_submitting; }
    bool offline() const;
    QVariantList students() const;
    QVariantList fees() const;
    QVariant selectedStudentId() const;
    QVariant selectedStudent() const;
    QVariant selectedFeeId() const;
    int selectedFeeIndex() const;
    RowListModel *transactionModel() { return &m_cards; }
    const QList<mobilemoney::Card> &transactions() const { return m_cards.rows(); }
    const QList<MobileMoneyTransaction> &transactionList() const { return m_transactions; }
    QString openingReceipt() const { return m_openingReceipt.value_or(QString()); }
    QString trackedReference() const { return m_trackedReference.value_or(QString()); }
    bool polling() const { return m_pollTimer->isActive(); }
    bool canSubmit() const { return !m_submitting && !m_students.isEmpty() && !m_fees.isEmpty(); }
    bool showsSpinner() const { return loading() && m_students.isEmpty(); }
    QString amountError() const { return m_amountError; }
    QString phoneError() const { return m_phoneError; }
    QString feeError() const { return m_feeError; }

    // Opens receipts with something else than the platform launcher (tests).
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // A pupil option of the lookup, or null when the field was emptied.
    Q_INVOKABLE void selectStudent(const QVariant &option);
    Q_INVOKABLE void selectFee(int index);
    // Only the characters the amount field accepts.
    Q_INVOKABLE QString amountTyped(const QString &text) const;
    // Validates, asks for confirmation and sends the request.
    Q_INVOKABLE void submit(const QString &amount, const QString &phone);
    QCoro::Task<> submitFlow(QString amount, QString phone);
    // Watches this request and asks the operator for it once now; starts no timer.
    Q_INVOKABLE void checkNow(const QString &reference);
    Q_INVOKABLE void openReceipt(const QString &reference);
    QCoro::Task<> openReceiptFlow(QString reference);
    QCoro::Task<> refreshTracked();

signals:
    void initialChanged();
    void pollIntervalMsChanged();
    void submittingChanged();
    void offlineChanged();
    void listsChanged();
    void selectionChanged();
    void transactionsChanged();
    void openingReceiptChanged();
    void watchChanged();
    void formStateChanged();
    void fieldErrorsChanged();
    // A load was applied: the form shows its pupil again, and `amount` when it is not null.
    void formApplied(const QVariant &amount);

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;
    // Follows the offline flag of the new session's client.
    void sessionReplaced() override;

private:
    // After a send whose outcome is unknown: a request the server did create shows up and is watched.
    QCoro::Task<> reloadRequests();
    // Looks for the request of a send whose outcome was unknown among the listed ones. Found, the
    // outcome is known: the send's error goes, the request is watched, and the next payment is a
    // new one with a new key.
    void settleUnknownSend();
    void watchFirstWaiting();
    void startPolling(const QString &reference);
    void stopPolling();
    void upsert(const MobileMoneyTransaction &transaction);
    // The cards of the requests as they now stand, then the change told.
    void showTransactions();
    void setSubmitting(bool submitting);
    void setOpeningReceipt(std::optional<QString> reference);
    void showSnackBar(const QString &text);

    QMetaObject::Connection m_offlineLink;
    std::optional<qint64> m_initialStudentId;
    std::optional<qint64> m_initialFeeId;
    std::optional<QString> m_initialAmount;
    QTimer *m_pollTimer = nullptr;
    UrlOpener m_openUrl;
    bool m_submitting = false;
    bool m_refreshing = false;
    std::optional<QString> m_openingReceipt;
    std::optional<QString> m_trackedReference;
    QList<StudentSummary> m_students;
    QList<Json> m_fees;
    QList<MobileMoneyTransaction> m_transactions;
    TypedRowModel<mobilemoney::Card> m_cards{this};
    std::optional<qint64> m_selectedStudentId;
    std::optional<qint64> m_selectedFeeId;
    // The last send that failed without a known outcome, with its key: resending the same request
    // reuses the key, so the server counts it once. Cleared by any answer or refusal, and once a
    // listed request turns out to be the one it created.
    struct UnsettledSend {
        mobilemoney::PaymentRequest request;
        QString idempotencyKey;
        // The requests listed before it was sent: none of them is its.
        QSet<QString> listedBefore;
    };
    std::optional<UnsettledSend> m_unsettledSend;
    QString m_amountError;
    QString m_phoneError;
    QString m_feeError;
};
