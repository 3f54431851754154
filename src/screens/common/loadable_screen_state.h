#pragma once

#include "quillmar_export.h"
#include "screens/common/load_tracker.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiException;
class SessionController;

// What every screen that shows the server's records shares: the session it reads through, its
// loading and error flags, the first load once QML has set its properties, and the pull that
// reloads. A screen supplies the fetch (the requests) and what its answer changes.
//
// Overlapping loads (a pull during the reload after a save, a filter changed while a page loads)
// follow one rule: the newest wins. An overtaken load publishes neither its answer nor its
// failure, so a slow older answer never overwrites what a newer one brought, nor puts back an
// error the newer one cleared.
//
// Lives in the global namespace, like the other types QML sees, so that the QML tools find it as
// the prototype of every screen state.
class QUILLMAR_EXPORT LoadableScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    // True while the newest load runs, and before the first load has been tried.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The message of the last failed load; empty once a later load succeeds.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    QML_ANONYMOUS

public:
    // Publishes a load's answer. The base runs it only while the load is still the newest, so it
    // may touch the state freely.
    using Apply = std::function<void()>;

    ~LoadableScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }

    // Reloads; the task ends with the load (the pull-to-refresh waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    QCoro::Task<> reload();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void loadingChanged();
    void errorChanged();

protected:
    struct Options {
        // Whether the screen reads as loading until its first load has been tried.
        bool loadingAtStart = true;
        // Whether a new load hides the last failure at once, or only once it has succeeded.
        bool errorClearsAtStart = false;
    };

    explicit LoadableScreenState(QObject *parent, Options options);

    // Sends the load's requests and returns what publishes their answer. The session is the one
    // the load started with. A fetch of several steps checks `load.current()` after each await
    // before it touches the state: the state may be gone, or the load overtaken. A failure it
    // throws as ApiException becomes the screen's error (when the load is still the newest).
    virtual QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) = 0;
    // False when this user may not load the screen at all: a load then asks nothing.
    virtual bool canLoad() const { return true; }
    // After the newest load failed and `error()` tells why.
    virtual void loadFailed(const ApiException &failure);
    // After the session was replaced, before `sessionChanged` is emitted.
    virtual void sessionReplaced() {}

    bool completed() const { return m_completed; }
    // For a screen whose other actions report their failure in the same place as a load's.
    void setError(std::optional<QString> error);
    // Sends a screen's own notification as well whenever loading or error changes, for a screen
    // whose QML and tests already listen to a signal of its own for them.
    template <typename Screen> void notifyLoadStateThrough(void (Screen::*signal)())
    {
        auto *screen = static_cast<Screen *>(this);
        connect(this, &LoadableScreenState::loadingChanged, screen, signal);
        connect(this, &LoadableScreenState::errorChanged, screen, signal);
    }

private:
    void setLoading(bool loading);

    const Options m_options;
    QPointer<SessionController> m_session;
    screens::LoadTracker *m_loads;
    bool m_loading;
    bool m_completed = false;
    std::optional<QString> m_error;
};
