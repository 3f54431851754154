#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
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
    // [{settled, title, subtitle, entries, actionKey}], entries being the invoice menu's ("mtn",
    // "validation").
    Q_PROPERTY(QVariantList invoices READ invoiceRows NOTIFY billingChanged)
    // [{title, subtitle, status, validatable, actionKey}]
    Q_PROPERTY(QVariantList requests READ requestRows NOTIFY billingChanged)
    // The keys of the actions on their way (a row is busy while its actionKey is among them);
    // kept apart from the rows so that a press does not rebuild the lists under the user.
    Q_PROPERTY(QStringList pendingActions READ pendingActions NOTIFY pendingChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY pendingChanged)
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
    QStringList pendingActions() const { return m_pending; }
    bool generating() const;

    // The task ends when the load does (the pull-to-refresh waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    Q_INVOKABLE void generateMonth();
    Q_INVOKABLE void pay(int row);
    Q_INVOKABLE void requestValidation(int row);
    Q_INVOKABLE void validate(int row);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> reload();
    // Posts one billing action, then reloads; a refusal is shown and nothing reloads. The action
    // stays pending until then, and the same action asked again meanwhile sends nothing.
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
    void pendingChanged();

private:
    QList<Json> invoices() const;
    QList<Json> requests() const;
    void setLoading(bool loading);
    void setError(std::optional<QString> error);
    bool pending(const QString &key) const { return m_pending.contains(key); }
    void setPending(const QString &key, bool running);

    QPointer<SessionController> m_session;
    screens::LoadTracker *m_loads = nullptr;
    Json m_billing;
    bool m_loading = true;
    std::optional<QString> m_error;
    QStringList m_pending;
};
