#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

// An activity's card; told apart from the others by what it shows.
struct ExtracurricularActivityRow {
    QString title;
    QString subtitle;
    bool parentAuthorization = false;

    static QList<RowRole<ExtracurricularActivityRow>> roles()
    {
        return {{"title", &ExtracurricularActivityRow::title},
                {"subtitle", &ExtracurricularActivityRow::subtitle},
                {"parentAuthorization", &ExtracurricularActivityRow::parentAuthorization}};
    }
};

// The establishment's clubs, outings and cultural days; administrators create new ones, and
// parents reach their authorizations from here. Loads once its properties are set and on every
// pull; it does not follow the session: the role tests are read whenever the view asks.
class QUILLMAR_EXPORT ExtracurricularActivityManagementScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_PROPERTY(bool parentRole READ isParent NOTIFY sessionChanged)
    Q_PROPERTY(bool adminRole READ isAdmin NOTIFY sessionChanged)
    // ExtracurricularActivityRow in the server's order.
    Q_PROPERTY(RowListModel *activities READ activityModel CONSTANT)
    QML_ELEMENT

public:
    using Clock = std::function<QDateTime()>;

    explicit ExtracurricularActivityManagementScreenState(QObject *parent = nullptr);
    ~ExtracurricularActivityManagementScreenState() override;

    bool isParent() const;
    bool isAdmin() const;
    RowListModel *activityModel() { return &m_rows; }
    const QList<ExtracurricularActivityRow> &activityRows() const { return m_rows.rows(); }
    const QList<Json> &activities() const { return m_activities; }

    // The local clock unless a test sets its own; a new activity starts one day after it.
    static void setClock(Clock clock);

    Q_INVOKABLE void create();
    Q_INVOKABLE void openAuthorizations();

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> createFlow();
    QCoro::Task<> openAuthorizationsFlow();

signals:
    void contentChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    QList<Json> m_activities;
    TypedRowModel<ExtracurricularActivityRow> m_rows{this};
};
