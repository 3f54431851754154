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

class CanteenFormState;
class SessionController;

namespace screens {
class LoadTracker;
}

// The canteen's menus, subscriptions and meal check-ins, and the three forms that add to them.
// Loads once its properties are set; it does not follow the session and checks no role (the
// server refuses what the user may not do). A change the outbox took counts as saved.
class QUILLMAR_EXPORT CanteenManagementScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // Rows of the three tabs, [{icon, tone, title, subtitle, trailing}] in the server's order.
    Q_PROPERTY(QVariantList menus READ menuRows NOTIFY overviewChanged)
    Q_PROPERTY(QVariantList subscriptions READ subscriptionRows NOTIFY overviewChanged)
    Q_PROPERTY(QVariantList attendances READ attendanceRows NOTIFY overviewChanged)
    QML_ELEMENT

public:
    explicit CanteenManagementScreenState(QObject *parent = nullptr);
    ~CanteenManagementScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);

    bool loading() const { return m_loading; }
    bool submitting() const { return m_submitting; }
    QString error() const { return m_error.value_or(QString()); }
    // The merged answer of the last successful load; null before one.
    const Json &overview() const { return m_overview; }
    QVariantList menuRows() const;
    QVariantList subscriptionRows() const;
    QVariantList attendanceRows() const;

    // The task ends when the load does (the pull-to-refresh waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    // The sheet of the three creation choices, then the chosen form.
    Q_INVOKABLE void showActions();
    // The form "menu", "subscription" or "attendance"; a notice instead when its lists are empty.
    Q_INVOKABLE void openForm(const QString &kind);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> reload();
    QCoro::Task<> actionsFlow();
    QCoro::Task<> formFlow(QString kind);
    // Sends the form's change; on success the form is told to close and the lists reload.
    void submit(CanteenFormState *form);
    QCoro::Task<> submitFlow(QPointer<CanteenFormState> form);

    // The form a check needs, or none with the notice it shows instead.
    std::optional<QString> formRefusal(const QString &kind) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void loadingChanged();
    void submittingChanged();
    void errorChanged();
    void overviewChanged();

private:
    void setLoading(bool loading);
    void setSubmitting(bool submitting);
    void setError(std::optional<QString> error);
    void notice(const QString &text) const;

    QPointer<SessionController> m_session;
    screens::LoadTracker *m_loads = nullptr;
    Json m_overview;
    bool m_loading = true;
    bool m_submitting = false;
    std::optional<QString> m_error;
};
