#pragma once

#include "quillmar_export.h"
#include "screens/canteen_billing_screen/canteen_billing_rules.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The monthly canteen invoices and the payment declarations waiting for the canteen. Anybody pays
// an open invoice by mobile money or declares a payment; staff validate declarations and generate
// the month's invoices. Loads once its properties are set; the staff test is read at every build.
class QUILLMAR_EXPORT CanteenBillingScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_PROPERTY(bool staff READ staff NOTIFY billingChanged)
    // canteen_billing::InvoiceRow, entries being the invoice menu's ("mtn", "validation").
    Q_PROPERTY(RowListModel *invoices READ invoiceModel CONSTANT)
    // canteen_billing::RequestRow
    Q_PROPERTY(RowListModel *requests READ requestModel CONSTANT)
    // The keys of the actions on their way (a row is busy while its actionKey is among them);
    // kept apart from the rows so that a press does not rebuild the lists under the user.
    Q_PROPERTY(QStringList pendingActions READ pendingActions NOTIFY pendingChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY pendingChanged)
    QML_ELEMENT

public:
    explicit CanteenBillingScreenState(QObject *parent = nullptr);
    ~CanteenBillingScreenState() override;

    bool staff() const;
    RowListModel *invoiceModel() { return &m_invoiceRows; }
    RowListModel *requestModel() { return &m_requestRows; }
    const QList<canteen_billing::InvoiceRow> &invoiceRows() const { return m_invoiceRows.rows(); }
    const QList<canteen_billing::RequestRow> &requestRows() const { return m_requestRows.rows(); }
    QStringList pendingActions() const { return m_pending; }
    bool generating() const;

    Q_INVOKABLE void generateMonth();
    Q_INVOKABLE void pay(int row);
    Q_INVOKABLE void requestValidation(int row);
    Q_INVOKABLE void validate(int row);

    // The operations themselves, for the actions above and for tests that await them.
    // Posts one billing action, then reloads; a refusal is shown and nothing reloads. The action
    // stays pending until then, and the same action asked again meanwhile sends nothing.
    QCoro::Task<> action(Json body);
    QCoro::Task<> payFlow(Json invoice);
    QCoro::Task<> requestValidationFlow(Json invoice);

signals:
    void billingChanged();
    void pendingChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;
    // Whether the user is staff is read from the session.
    void sessionReplaced() override
    {
        showRows();
        emit billingChanged();
    }

private:
    QList<Json> invoices() const;
    QList<Json> requests() const;
    bool pending(const QString &key) const { return m_pending.contains(key); }
    void setPending(const QString &key, bool running);
    // The rows of the last billing map, for the user of the session.
    void showRows();

    Json m_billing;
    QStringList m_pending;
    TypedRowModel<canteen_billing::InvoiceRow> m_invoiceRows{this};
    TypedRowModel<canteen_billing::RequestRow> m_requestRows{this};
};
