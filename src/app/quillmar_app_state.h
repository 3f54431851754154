#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class ApiClient;
class SessionController;
Q_MOC_INCLUDE("controllers/session_controller.h")

// The state of the application's root view: it owns the one client and the one session, starts
// the restore, and tells the view which home and which role theme the session calls for.
class QUILLMAR_EXPORT QuillmarAppState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(SessionController *session READ session NOTIFY rebuilt)
    Q_PROPERTY(Home home READ home NOTIFY rebuilt)
    Q_PROPERTY(QStringList roles READ roles NOTIFY rebuilt)

public:
    enum Home { Startup, Welcome, Dashboard };
    Q_ENUM(Home)

    // Makes the client of the next roots; the application leaves it unset (the client's own
    // defaults), tests point it at their loopback server. An empty function restores the default.
    using ClientFactory = std::function<std::unique_ptr<ApiClient>()>;
    static void setClientFactory(ClientFactory factory);

    explicit QuillmarAppState(QObject *parent = nullptr);
    ~QuillmarAppState() override;

    SessionController *session() const { return m_session.get(); }
    bool ownsSession() const { return m_ownsSession; }
    Home home() const;
    // The roles the theme follows: the signed-in user's, or none.
    QStringList roles() const;

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    // The session notified and the root rebuilds what it shows.
    void rebuilt();
    // The server ended the session: the root brings the sign-in to the front at once, saying why.
    void signInRequired(const QString &notice);

private:
    void start();
    void onSessionChanged();
    void notify();
    void dispose();

    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<SessionController> m_session;
    QMetaObject::Connection m_listener;
    QMetaObject::Connection m_endListener;
    bool m_ownsSession = false;
    bool m_mounted = false;
};
