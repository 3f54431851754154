// The login card's rules: the access-code formatter, the three validators, the mode switch and
// the submission against a loopback server.
#include "controllers/session_controller.h"
#include "screens/login/access_code_formatter.h"
#include "screens/login/login_screen_state.h"
#include "services/push_notification_service.h"
#include "support/client_fixture.h"
#include "support/fake_local_notification_service.h"
#include "support/fake_push_messaging_client.h"

#include <QtTest/QtTest>

namespace {

// Builds the reply body that both sign-in paths return: two tokens and a user with one role whose
// current establishment is also the only entry in its list. The /api/me answer reuses the same
// "user" member, so the session sees the same account however it asks.
Json signInAnswer()
{
    const Json user{{"id", 7},
                    {"identifier", "ana@ecole.test"},
                    {"first_name", "Ana"},
                    {"roles", {"ROLE_PARENT"}},
                    {"establishment", {{"id", 5}, {"name", "École"}}},
                    {"establishments", {{{"id", 5}, {"name", "École"}}}}};
    return Json{{"access_token", "acc"}, {"refresh_token", "ref"}, {"user", user}};
}

// A signed-out session over a fresh client whose sign-in paths answer.
struct SignedOut {
    // Registers answers for the two sign-in paths and for the me, dashboard and devices paths
    // before linking the screen state to the session, so any call the session makes during a test
    // finds a reply on the loopback server.
    SignedOut()
    {
        f.server.answer("/api/auth/login", FakeReply::ok(signInAnswer()));
        f.server.answer("/api/auth/code", FakeReply::ok(signInAnswer()));
        f.server.answer("/api/me", FakeReply::ok(Json{{"user", signInAnswer()["user"]}}));
        f.server.answer("/api/dashboard", FakeReply::ok(Json{{"metrics", {{"children", 2}}}}));
        f.server.answer("/api/devices", FakeReply::ok(Json::object()));
        state.setSession(&session);
    }

    ClientFixture f;
    // The push service gets fake messaging and local-notification clients on the Linux platform,
    // so the session can be built without a real push backend.
    PushNotificationService push{PushPlatform::Linux, std::nullopt, std::make_shared<FakePushMessagingClient>(),
                                 std::make_shared<FakeLocalNotificationService>()};
    // Members are built in declaration order: f before push, and push before session, so the
    // client reference and the push pointer the session takes are valid when it is constructed.
    SessionController session{*f.client, &push};
    // Declared last, so it is destroyed first and never outlives the session it points at.
    LoginScreenState state;
};

} // namespace

class LoginLogicTest : public QObject {
    Q_OBJECT

private slots:
    void formatter_data();
    void formatter();
    void formatterWhileTyping();
    void accessCodeValidator_data();
    void accessCodeValidator();
    void credentialValidators_data();
    void credentialValidators();
    void modeSwitchResetsTheFormFirst();
    void passwordVisibilityFlips();
    void submitSendsWhatTheFieldsHold_data();
    void submitSendsWhatTheFieldsHold();
    void refusedSignInReportsTheSessionMessage();
    void failureMessageFallsBack();
    void secondSubmissionWhileRunningIsIgnored();
};

void LoginLogicTest::formatter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one letter") << "p"
                                << "P";
    QTest::newRow("complete code") << "PABC234XYZ"
                                   << "P-ABC-234-XYZ";
    QTest::newRow("pasted lower case with blanks") << "p abc 234 xyz"
                                                   << "P-ABC-234-XYZ";
    // Only ASCII letters and digits survive, upper-cased and grouped one, three, three and three:
    // "t-12.3_4/5!6@7#8?9" keeps T123456789 and shows "T-123-456-789".
    QTest::newRow("hyphens and signs vanish") << "t-12.3_4/5!6@7#8?9"
                                              << "T-123-456-789";
    // Ten characters at most: the eleventh kept character, the trailing 9, is cut off.
    QTest::newRow("eleventh character dropped") << "E-ABC-234-XYZ9"
                                                << "E-ABC-234-XYZ";
    // "pé1ü2" keeps P, 1 and 2; a second group opens after the first character, giving "P-12".
    QTest::newRow("non-ASCII letters vanish") << "pé1ü2"
                                              << "P-12";
    QTest::newRow("only signs") << " --- "
                                << "";
}

void LoginLogicTest::formatter()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(AccessCodeFormatter::format(typed), shown);
    // Formatting what is shown changes nothing: every edit may run it again.
    QCOMPARE(AccessCodeFormatter::format(shown), shown);
}

// Mimics an edit handler: each new character is appended to the already formatted field and the
// whole is formatted again, so the hyphen appears as soon as the second character arrives ("P"
// plus "a" becomes "P-A").
void LoginLogicTest::formatterWhileTyping()
{
    QString field;
    QStringList shown;
    for (const QChar typed : QStringLiteral("pab")) {
        field = AccessCodeFormatter::format(field + typed);
        shown.append(field);
    }
    QCOMPARE(shown, (QStringList{"P", "P-A", "P-AB"}));
}

void LoginLogicTest::accessCodeValidator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("formatted P code") << "P-ABC-234-XYZ" << true;
    // The validator normalises the text first, so lower case and blanks are accepted; only the
    // letter P, E or T may lead and exactly ten kept characters are required.
    QTest::newRow("E code, lower case, blanks") << "e abc 234 xyz" << true;
    QTest::newRow("T code") << "T123456789" << true;
    QTest::newRow("nine characters") << "P-ABC-234-XY" << false;
    QTest::newRow("eleven characters") << "P-ABC-234-XYZ1" << false;
    QTest::newRow("leading A") << "A-ABC-234-XYZ" << false;
    QTest::newRow("empty") << "" << false;
}

void LoginLogicTest::accessCodeValidator()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // A valid code gives an empty string; every invalid one gives the same fixed message.
    QCOMPARE(LoginScreenState::accessCodeError(text),
             valid ? QString() : QStringLiteral("Saisissez un code P-, E- ou T- valide"));
}

void LoginLogicTest::credentialValidators_data()
{
    QTest::addColumn<bool>("password"); // false: the e-mail field
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("e-mail") << false << "ana@ecole.test" << true;
    // A lone "@" passes, so the e-mail rule checks for the sign and nothing more.
    QTest::newRow("e-mail @ alone") << false << "@" << true;
    QTest::newRow("e-mail empty") << false << "" << false;
    QTest::newRow("e-mail without @") << false << "ana.ecole.test" << false;
    QTest::newRow("password 5 characters") << true << "abcde" << false;
    QTest::newRow("password 6 characters") << true << "abcdef" << true;
    // Six blanks pass: the password length is counted without trimming.
    QTest::newRow("password 6 blanks") << true << "      " << true;
    QTest::newRow("password empty") << true << "" << false;
}

void LoginLogicTest::credentialValidators()
{
    QFETCH(bool, password);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const QString message = password ? LoginScreenState::passwordError(text) : LoginScreenState::emailError(text);
    const QString expected = password ? QStringLiteral("Le mot de passe doit contenir au moins 6 caracteres")
                                      : QStringLiteral("Saisissez une adresse e-mail valide");
    QCOMPARE(message, valid ? QString() : expected);
}

// The state starts in access-code mode. The lambdas read the mode when each signal fires, which is
// how the test sees that the reset is requested while the old mode still holds and the mode change
// comes after; selecting the mode already in force emits nothing.
void LoginLogicTest::modeSwitchResetsTheFormFirst()
{
    LoginScreenState state;
    QCOMPARE(state.mode(), LoginScreenState::LoginMode::AccessCode);
    QCOMPARE(LoginScreenState::modeText(state.mode()), QStringLiteral("LoginMode.accessCode"));
    QStringList events;
    connect(&state, &LoginScreenState::formResetRequested, this,
            [&] { events.append(QStringLiteral("reset in ") + LoginScreenState::modeText(state.mode())); });
    connect(&state, &LoginScreenState::modeChanged, this,
            [&] { events.append(LoginScreenState::modeText(state.mode())); });

    state.selectMode(LoginScreenState::LoginMode::AccessCode);
    QVERIFY(events.isEmpty());
    state.selectMode(LoginScreenState::LoginMode::Credentials);
    state.selectMode(LoginScreenState::LoginMode::Credentials);
    QCOMPARE(events, (QStringList{"reset in LoginMode.accessCode", "LoginMode.credentials"}));
}

void LoginLogicTest::passwordVisibilityFlips()
{
    LoginScreenState state;
    // The password starts hidden; each toggle flips it.
    QVERIFY(state.obscurePassword());
    state.toggleObscurePassword();
    QVERIFY(!state.obscurePassword());
    state.toggleObscurePassword();
    QVERIFY(state.obscurePassword());
}

void LoginLogicTest::submitSendsWhatTheFieldsHold_data()
{
    QTest::addColumn<bool>("credentials");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("sent");
    // The access code goes out exactly as shown, hyphens included, not reduced to its ten
    // characters.
    QTest::newRow("code as shown, hyphens included") << false << "/api/auth/code"
                                                     << "code"
                                                     << "P-ABC-234-XYZ";
    // Blanks around the password are kept in the request.
    QTest::newRow("password exactly as typed") << true << "/api/auth/login"
                                               << "password"
                                               << "  secret ";
}

void LoginLogicTest::submitSendsWhatTheFieldsHold()
{
    QFETCH(bool, credentials);
    QFETCH(QString, path);
    QFETCH(QString, member);
    QFETCH(QString, sent);

    SignedOut s;
    // submit always receives all three fields; the mode alone decides which path is called and
    // which fields it carries.
    if (credentials)
        s.state.selectMode(LoginScreenState::LoginMode::Credentials);
    QSignalSpy signedIn(&s.state, &LoginScreenState::signedIn);
    QSignalSpy failed(&s.state, &LoginScreenState::failed);
    // submit returns true when it accepts the attempt, and submitting stays true until the reply
    // is handled; the reply only arrives while the spy's wait runs the event loop for up to 5000
    // ms.
    QVERIFY(
        s.state.submit(QStringLiteral("P-ABC-234-XYZ"), QStringLiteral("ana@ecole.test"), QStringLiteral("  secret ")));
    QVERIFY(s.state.submitting());
    QVERIFY(signedIn.wait(5000));
    QVERIFY(failed.isEmpty());
    QVERIFY(!s.state.submitting());
    QVERIFY(s.session.signedIn());

    const QList<RecordedRequest> requests = s.f.server.requestsTo(path);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(json::toQString(requests.first().json()[json::toStd(member)].get<std::string>()), sent);
    // The path of the other mode is never called.
    QCOMPARE(s.f.server.countTo(credentials ? "/api/auth/code" : "/api/auth/login"), 0);
}

void LoginLogicTest::refusedSignInReportsTheSessionMessage()
{
    SignedOut s;
    // Only the next request to the code path fails, with a 401 and an error body; later requests
    // get the normal answer, which the retry at the end relies on.
    s.f.server.failNext("/api/auth/code", 401,
                        Json{{"error", {{"code", "invalid_code"}, {"message", "Code inconnu."}}}});
    QSignalSpy signedIn(&s.state, &LoginScreenState::signedIn);
    QSignalSpy failed(&s.state, &LoginScreenState::failed);
    QVERIFY(s.state.submit(QStringLiteral("P-ABC-234-XYZ"), {}, {}));
    QVERIFY(failed.wait(5000));
    // The failure carries the message from the server's error body as its first argument and 4000
    // as its second.
    QCOMPARE(failed.first().at(0).toString(), QStringLiteral("Code inconnu."));
    QCOMPARE(failed.first().at(1).toInt(), 4000);
    QVERIFY(signedIn.isEmpty());
    QVERIFY(!s.state.submitting());
    QVERIFY(!s.session.signedIn());

    // The next attempt is accepted again.
    QVERIFY(s.state.submit(QStringLiteral("P-ABC-234-XYZ"), {}, {}));
    QVERIFY(signedIn.wait(5000));
}

void LoginLogicTest::failureMessageFallsBack()
{
    // A missing or empty message falls back to the generic text; any other message is passed
    // through unchanged.
    QCOMPARE(LoginScreenState::failureMessage(std::nullopt), QStringLiteral("Connexion impossible."));
    QCOMPARE(LoginScreenState::failureMessage(QString()), QStringLiteral("Connexion impossible."));
    QCOMPARE(LoginScreenState::failureMessage(QStringLiteral("Compte suspendu.")), QStringLiteral("Compte suspendu."));
}

void LoginLogicTest::secondSubmissionWhileRunningIsIgnored()
{
    SignedOut s;
    // Delaying the reply by 300 ms keeps the first attempt in flight while the second is made.
    s.f.server.delay("/api/auth/code", 300);
    QSignalSpy signedIn(&s.state, &LoginScreenState::signedIn);
    QVERIFY(s.state.submit(QStringLiteral("P-ABC-234-XYZ"), {}, {}));
    // While an attempt is running, submit returns false and sends nothing.
    QVERIFY(!s.state.submit(QStringLiteral("P-ABC-234-XYZ"), {}, {}));
    QVERIFY(signedIn.wait(5000));
    // Waits a little longer so that a second signedIn, if one were emitted, would be counted.
    QTest::qWait(50);
    QCOMPARE(signedIn.size(), 1);
    QCOMPARE(s.f.server.countTo("/api/auth/code"), 1);
}

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(LoginLogicTest)
#include "test_login_logic.moc"
