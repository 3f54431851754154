#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

class SessionController;

namespace screens {
class LoadTracker;
}

// The monthly canteen invoices and the payment declarations waiting for the canteen. Anybody pays
// an open invoice by mobile money or declares a payment; staff validate declarations and generate
// the month's invoices. Loads once its properties are set; the staff test is read at every build.
class QUILLMAR_EXPORT CanteenBillingScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool staff READ staff NOTIFY billingChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // [{settled, title, subtitle, entries}], entries being the invoice menu's ("mtn", "validation").
    Q_PROPERTY(QVariantList invoices READ invoiceRows NOTIFY billingChanged)
    // [{title, subtitle, status, validatable}]
    Q_PROPERTY(QVariantList requests READ requestRows NOTIFY billingChanged)
    QML_ELEMENT

public:
    explicit CanteenBillingScreenState(QObject *parent = nullptr);
    ~CanteenBillingScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);

    bool staff() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    QVariantList invoiceRows() const;
    QVariantList requestRows() const;

    // The task ends when the load does (the pull-to-refresh waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    Q_INVOKABLE void generateMonth();
    Q_INVOKABLE void pay(int row);
    Q_INVOKABLE void requestValidation(int row);
    Q_INVOKABLE void validate(int row);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> reload();
    // Posts one billing action, then reloads; a refusal is shown and nothing reloads.
    QCoro::Task<> action(Json body);
    QCoro::Task<> payFlow(Json invoice);
    QCoro::Task<> requestValidationFlow(Json invoice);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void loadingChanged();
    void errorChanged();
    void billingChanged();

private:
    QList<Json> invoices() const;
    QList<Json> requests() const;
    void setLoading(bool loading);
    void setError(std::optional<QString> error);

    QPointer<SessionController> m_session;
    screens::LoadTracker *m_loads = nullptr;
    Json m_billing;
    bool m_loading = true;
    std::optional<QString> m_error;
};
