#pragma once

#include "quillmar_export.h"
#include "screens/admissions_management_screen/admissions_rows.h"
#include "screens/admissions_management_screen/admissions_rules.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

// The admission requests of the establishment, filtered by status on this side, with the review,
// rejection and follow-up of one request. Loads when the view that declares it is complete; it
// does not follow the session afterwards.
class QUILLMAR_EXPORT AdmissionsManagementScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_PROPERTY(QString filter READ filter NOTIFY changed)
    // AdmissionChipRow, in the chips' order.
    Q_PROPERTY(RowListModel *chips READ chipModel CONSTANT)
    // AdmissionCardRow of the requests the chip shows, in the server's order.
    Q_PROPERTY(RowListModel *cards READ cardModel CONSTANT)
    // The actions on their way, {request id as text: action}: their card's menu waits for the
    // answer. Apart from `cards`, so that a send does not rebuild the list.
    Q_PROPERTY(QVariantMap sendingActions READ sendingActions NOTIFY sendingChanged)
    // AdmissionActionRow of every card's menu.
    Q_PROPERTY(RowListModel *actions READ actionModel CONSTANT)
    QML_ELEMENT

public:
    explicit AdmissionsManagementScreenState(QObject *parent = nullptr);
    ~AdmissionsManagementScreenState() override;

    // Tests fix the time the follow-up dialog starts from; the system clock otherwise.
    void setClock(admissions::Clock clock);

    QString filter() const { return m_filter; }
    RowListModel *chipModel() { return &m_chips; }
    RowListModel *cardModel() { return &m_cards; }
    RowListModel *actionModel() { return &m_actions; }
    const QList<AdmissionCardRow> &cards() const { return m_cards.rows(); }
    const QList<Json> &admissionsList() const { return m_admissions; }
    QVariantMap sendingActions() const;
    bool isSending(qint64 requestId) const { return m_sending.contains(requestId); }

    Q_INVOKABLE void chooseFilter(const QString &value);
    // Runs the menu entry's action on the request at `index` of the whole list; ignored while an
    // action on that request is on its way.
    Q_INVOKABLE void act(int index, const QString &action);

    // The operations themselves, for the actions above and for tests that await them.
    // Review or reject; sends nothing while another action on the same request is on its way.
    QCoro::Task<> actionFlow(Json request, QString action);
    QCoro::Task<> followUpFlow(Json request);

signals:
    void changed();
    void sendingChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    // The request's id, or a snack bar saying that it has none.
    std::optional<qint64> idOrReport(const Json &request) const;
    // Marks an action on the request as on its way; false when one already is.
    bool beginSending(qint64 id, const QString &action);
    void endSending(qint64 id);
    // The cards of what the chip shows, after a load or a change of chip.
    void showCards();

    admissions::Clock m_clock;
    QList<Json> m_admissions;
    QString m_filter = admissions::kAllStatuses;
    // Request id -> action, from the send until its answer and the reload after it: until the
    // reload, the card still offers the action, and a second press would send it again.
    QHash<qint64, QString> m_sending;
    TypedRowModel<AdmissionChipRow> m_chips{this};
    TypedRowModel<AdmissionCardRow> m_cards{this};
    TypedRowModel<AdmissionActionRow> m_actions{this};
};
