#pragma once

#include "quillmar_export.h"
#include "screens/canteen_management_screen/canteen_rules.h"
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
    // canteen::RecordRow of the three tabs, in the server's order.
    Q_PROPERTY(RowListModel *menus READ menuModel CONSTANT)
    Q_PROPERTY(RowListModel *subscriptions READ subscriptionModel CONSTANT)
    Q_PROPERTY(RowListModel *attendances READ attendanceModel CONSTANT)
    QML_ELEMENT

public:
    explicit CanteenManagementScreenState(QObject *parent = nullptr);
    ~CanteenManagementScreenState() override;

    bool submitting() const { return m_submitting; }
    // The merged answer of the last successful load; null before one.
    const Json &overview() const { return m_overview; }
    RowListModel *menuModel() { return &m_menus; }
    RowListModel *subscriptionModel() { return &m_subscriptions; }
    RowListModel *attendanceModel() { return &m_attendances; }
    const QList<canteen::RecordRow> &menuRows() const { return m_menus.rows(); }
    const QList<canteen::RecordRow> &subscriptionRows() const { return m_subscriptions.rows(); }
    const QList<canteen::RecordRow> &attendanceRows() const { return m_attendances.rows(); }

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
    TypedRowModel<canteen::RecordRow> m_menus{this};
    TypedRowModel<canteen::RecordRow> m_subscriptions{this};
    TypedRowModel<canteen::RecordRow> m_attendances{this};
};
