#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// A visit's card; told apart from the others by what it shows. Care or incident add a third line.
struct InfirmaryVisitRow {
    QString title;
    QString subtitle;
    bool threeLines = false;

    static QList<RowRole<InfirmaryVisitRow>> roles()
    {
        return {{"title", &InfirmaryVisitRow::title},
                {"subtitle", &InfirmaryVisitRow::subtitle},
                {"threeLines", &InfirmaryVisitRow::threeLines}};
    }
};

// The history of the pupils' visits to the infirmary; the nurse and administrators also record a
// visit and a pupil's health protocol. Loads once its properties are set and on every pull; it
// does not follow the session.
class QUILLMAR_EXPORT InfirmaryScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_PROPERTY(bool canManage READ canManage NOTIFY sessionChanged)
    // InfirmaryVisitRow in the server's order.
    Q_PROPERTY(RowListModel *visits READ visitModel CONSTANT)
    // The spinner fills the page only while nothing is listed yet.
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY contentChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY contentChanged)
    QML_ELEMENT

public:
    explicit InfirmaryScreenState(QObject *parent = nullptr);
    ~InfirmaryScreenState() override;

    bool canManage() const;
    RowListModel *visitModel() { return &m_rows; }
    const QList<InfirmaryVisitRow> &visitRows() const { return m_rows.rows(); }
    const QList<Json> &visits() const { return m_visits; }
    bool showsSpinner() const { return loading() && m_visits.isEmpty(); }
    bool showsEmpty() const { return !loading() && m_visits.isEmpty(); }

    Q_INVOKABLE void createVisit();
    Q_INVOKABLE void protocol();

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> createVisitFlow();
    QCoro::Task<> protocolFlow();

signals:
    void contentChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    // Opens the dialog over a fresh pupil list; true when it closed after a save.
    QCoro::Task<bool> runDialog(bool visit);

    bool m_dialogRunning = false; // one visit or protocol dialog at a time
    QList<Json> m_visits;
    TypedRowModel<InfirmaryVisitRow> m_rows{this};
};
