#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace screens {
class LoadTracker;
}

class SessionController;

// The establishment's announcements: the list, and for managers publishing, editing and deleting.
// Loads once its properties are set. It does not follow the session: the manager test is read
// whenever the view asks.
class QUILLMAR_EXPORT AnnouncementManagementScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY sessionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // [{title, subtitle}] in the server's order.
    Q_PROPERTY(QVariantList announcements READ announcementRows NOTIFY announcementsChanged)
    QML_ELEMENT

public:
    explicit AnnouncementManagementScreenState(QObject *parent = nullptr);
    ~AnnouncementManagementScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);

    bool canManage() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    QVariantList announcementRows() const;
    const QList<Json> &announcements() const { return m_announcements; }

    // The task ends when the load does (the pull-to-refresh waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    // The publish dialog for a new announcement (-1) or the edit dialog of the one at `row`.
    Q_INVOKABLE void openForm(int row = -1);
    Q_INVOKABLE void remove(int row);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> reload();
    QCoro::Task<> formFlow(std::optional<Json> announcement);
    QCoro::Task<> deleteFlow(Json announcement);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void loadingChanged();
    void errorChanged();
    void announcementsChanged();

private:
    void setLoading(bool loading);
    void setError(std::optional<QString> error);
    void showSnackBar(const QString &text) const;

    QPointer<SessionController> m_session;
    QList<Json> m_announcements;
    bool m_loading = true;
    std::optional<QString> m_error;
    // Only the last load started may change the list, so that an answer overtaken by a later
    // load (after a save, say) cannot bring older announcements back.
    screens::LoadTracker *m_loads;
};
