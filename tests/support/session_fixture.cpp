/*
 * Sets the fake server to answer login, profile, dashboard, devices and logout with fixed data,
 * optionally signs in, and then waits for the session controller to restore. Members are built in
 * declaration order: the fixture, then the push service, then the session, which takes the
 * fixture's client and the push service.
 */
#include "support/session_fixture.h"

#include "support/fake_local_notification_service.h"
#include "support/fake_push_messaging_client.h"
#include "support/wait_for.h"

SessionFixture::SessionFixture(State state, QStringList roles, QString logoPath)
    : push(PushPlatform::Linux, std::nullopt, std::make_shared<FakePushMessagingClient>(),
           std::make_shared<FakeLocalNotificationService>())
    , session(*fixture.client, &push)
{
    // The same user goes into the login and profile replies, so a sign-in and a later profile
    // request see one identity.
    const Json user = userData(roles, logoPath);
    fixture.server.answer("/api/auth/login",
                          FakeReply::ok(
                              Json{{"access_token", "acc-new"}, {"refresh_token", "ref-new"}, {"user", user}}));
    fixture.server.answer("/api/me", FakeReply::ok(Json{{"user", user}}));
    fixture.server.answer("/api/dashboard", FakeReply::ok(dashboardData()));
    fixture.server.answer("/api/devices", FakeReply::ok(Json::object()));
    fixture.server.answer("/api/auth/logout", FakeReply::ok(Json::object()));
    // The sign-in runs before the restore that the constructor waits on.
    if (state == State::SignedIn)
        fixture.signIn();
    test::waitFor(session.restore());
}

Json SessionFixture::userData(const QStringList &roles, const QString &logoPath)
{
    Json roleList = Json::array();
    for (const QString &role : roles)
        roleList.push_back(json::toStd(role));
    Json establishment{{"id", 5}, {"name", "École"}};
    // The logo URL is added only when a path is given; an empty path leaves the key out.
    if (!logoPath.isEmpty())
        establishment["logo_url"] = json::toStd(logoPath);
    // The one establishment is also the single entry of the establishments list.
    return Json{{"id", 7},
                {"identifier", "ana@ecole.test"},
                {"first_name", "Ana"},
                {"last_name", "Mensah"},
                {"roles", roleList},
                {"establishment", establishment},
                {"establishments", Json::array({establishment})}};
}

Json SessionFixture::dashboardData()
{
    return Json{{"metrics", {{"students", 420}}}, {"unread_notifications", 3}, {"currency", "FCFA"}};
}
