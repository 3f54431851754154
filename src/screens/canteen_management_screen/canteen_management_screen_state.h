#pragma once

#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class CanteenFormState;
// The canteen's menus, subscriptions and meal check-ins, and the three forms that add to them.
// Loads once its properties are set; it does not follow the session and checks no role (the
// server refuses what the user may not do). A change the outbox took counts as saved.
class QUILLMAR_EXPORT CanteenManagementScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    // Rows of the three tabs, [{icon, tone, title, subtitle, trailing}] in the server's order.
    Q_PROPERTY(QVariantList menus READ menuRows NOTIFY overviewChanged)
    Q_PROPERTY(QVariantList subscriptions READ subscriptionRows NOTIFY overviewChanged)
    Q_PROPERTY(QVariantList attendances READ attendanceRows NOTIFY overviewChanged)
    QML_ELEMENT

public:
    explicit CanteenManagementScreenState(QObject *parent = nullptr);
    ~CanteenManagementScreenState() override;

    bool submitting() const { return m_submitting; }
    // The merged answer of the last successful load; null before one.
    const Json &overview() const { return m_overview; }
    QVariantList menuRows() const;
    QVariantList subscriptionRows() const;
    QVariantList attendanceRows() const;

    // The sheet of the three creation choices, then the chosen form.
    Q_INVOKABLE void showActions();
    // The form "menu", "subscription" or "attendance"; a notice instead when its lists are empty.
    Q_INVOKABLE void openForm(const QString &kind);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> actionsFlow();
    QCoro::Task<> formFlow(QString kind);
    // Sends the form's change; on success the form is told to close and the lists reload.
    void submit(CanteenFormState *form);
    QCoro::Task<> submitFlow(QPointer<CanteenFormState> form);

    // The form a check needs, or none with the notice it shows instead.
    std::optional<QString> formRefusal(const QString &kind) const;

signals:
    void submittingChanged();
    void overviewChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    void setSubmitting(bool submitting);
    void notice(const QString &text) const;

    Json m_overview;
    bool m_submitting = false;
};
