#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

// An announcement's card; told apart from the others by what it shows.
struct AnnouncementRow {
    QString title;
    QString subtitle;

    static QList<RowRole<AnnouncementRow>> roles()
    {
        return {{"title", &AnnouncementRow::title}, {"subtitle", &AnnouncementRow::subtitle}};
    }
};

// The establishment's announcements: the list, and for managers publishing, editing and deleting.
// Loads once its properties are set. It does not follow the session: the manager test is read
// whenever the view asks.
class QUILLMAR_EXPORT AnnouncementManagementScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_PROPERTY(bool canManage READ canManage NOTIFY sessionChanged)
    // AnnouncementRow in the server's order.
    Q_PROPERTY(RowListModel *announcements READ announcementModel CONSTANT)
    QML_ELEMENT

public:
    explicit AnnouncementManagementScreenState(QObject *parent = nullptr);
    ~AnnouncementManagementScreenState() override;

    bool canManage() const;
    RowListModel *announcementModel() { return &m_rows; }
    const QList<AnnouncementRow> &announcementRows() const { return m_rows.rows(); }
    const QList<Json> &announcements() const { return m_announcements; }

    // The publish dialog for a new announcement (-1) or the edit dialog of the one at `row`.
    Q_INVOKABLE void openForm(int row = -1);
    Q_INVOKABLE void remove(int row);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> formFlow(std::optional<Json> announcement);
    QCoro::Task<> deleteFlow(Json announcement);

signals:
    void announcementsChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    void showSnackBar(const QString &text) const;

    QList<Json> m_announcements;
    TypedRowModel<AnnouncementRow> m_rows{this};
};
