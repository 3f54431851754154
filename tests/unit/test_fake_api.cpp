// The seeded fake API through the real client: sign-in, tokens, each endpoint group, changes that
// show in later reads, and the offline replay against it.
#include "models/module_catalogue.h"
#include "screens/teacher_presence_screen/teacher_presence_rules.h"
#include "services/academic_api.h"
#include "services/account_api.h"
#include "services/api_exception.h"
#include "services/pupils_api.h"
#include "services/school_services_api.h"
#include "services/sync_api.h"
#include "support/client_fixture.h"
#include "support/fake_api.h"
#include "support/wait_for.h"

#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QtTest>

#include <qcoro/qcoronetworkreply.h>

namespace {

// One read through the client, summed up as a count of what it gave back.
using Probe = qsizetype (*)(ApiClient &);

// Each Signed owns a fresh fixture and fake API. Its constructor signs in as the seeded account of
// the given role, so client() already carries that account's tokens when a test first calls it.
struct Signed {
    ClientFixture f;
    // The fake API is built on f.server, so f must be declared before api. Members are built in
    // declaration order, and swapping them would hand api a server that does not exist yet.
    FakeApi api{f.server};

    explicit Signed(const QString &role)
    {
        const FakeAccount &account = api.account(role);
        test::waitFor(f.client->account().login(account.email, account.password));
    }
    ApiClient &client() { return *f.client; }
};

// Gives -1 when the member is absent, so a missing list can never reach a probe's atLeast. An
// empty list gives 0, which is still below every threshold used here.
qsizetype size(const Json &value, const char *member)
{
    return value.contains(member) ? static_cast<qsizetype>(value[member].size()) : -1;
}

// Builds a StudentsQuery from plain values. No classId means no class filter.
PupilsApi::StudentsQuery pupils(int itemsPerPage, int page, const QString &query = {},
                                std::optional<qint64> classId = std::nullopt)
{
    PupilsApi::StudentsQuery asked;
    asked.itemsPerPage = itemsPerPage;
    asked.page = page;
    asked.query = query;
    asked.classId = classId;
    return asked;
}

// Every pupil made here goes to class 11. Only the matricule and the two names vary between calls.
PupilsApi::NewStudent newPupil(const QString &matricule, const QString &lastName, const QString &firstName)
{
    PupilsApi::NewStudent pupil;
    pupil.matricule = matricule;
    pupil.lastName = lastName;
    pupil.firstName = firstName;
    pupil.classId = 11;
    return pupil;
}

// A member as the test reads it: a text as is, anything else as JSON.
QString text(const Json &value)
{
    // Numbers and objects are dumped as JSON, so an id of 42 reads "42" and can be compared with
    // QString::number.
    return value.is_string() ? json::toQString(value.get<std::string>()) : json::toQString(value.dump());
}

// Items that lack the member count as an empty string, so they never match a non-empty text.
bool containsText(const QList<Json> &items, const char *member, const std::string &text)
{
    for (const Json &item : items) {
        if (item.value(member, std::string()) == text)
            return true;
    }
    return false;
}

} // namespace

// Registering the function-pointer type lets it be a QTest column, read back with QFETCH.
Q_DECLARE_METATYPE(Probe)

class FakeApiTest : public QObject {
    Q_OBJECT

private slots:
    void signIn_data();
    void signIn();
    void signInRefused_data();
    void signInRefused();
    void tokens();
    void endpointGroups_data();
    void endpointGroups();
    void createdRecordsShowInLaterReads();
    void familiesSeeOnlyTheirChildren();
    void establishmentSwitch();
    void offlineRegistrationReplaysIntoAConflict();
    void replayedChangeIsAppliedOnce();
    void mobileMoneySettlesAndGivesAReceipt();
    void testScenariosWinOverDefaults();
};

void FakeApiTest::signIn_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<QString>("typed"); // how the code is retyped: as given, lower case, blanks around
    // Every seeded role signs in by password. The typed column stays empty for these rows because
    // no code is retyped.
    for (const char *role : {"ROLE_ADMIN", "ROLE_COMPTABLE", "ROLE_SURVEILLANT", "ROLE_ENSEIGNANT", "ROLE_PARENT",
                             "ROLE_ELEVE", "ROLE_CHAUFFEUR", "ROLE_INFIRMIER", "ROLE_BIBLIOTHECAIRE", "ROLE_CANTINIER"})
        QTest::addRow("password %s", role) << role << false << "";
    QTest::newRow("code parent") << "ROLE_PARENT" << true << "as given";
    QTest::newRow("code pupil, lower case") << "ROLE_ELEVE" << true << "lower";
    QTest::newRow("code teacher, blanks around") << "ROLE_ENSEIGNANT" << true << "blanks";
}

void FakeApiTest::signIn()
{
    QFETCH(QString, role);
    QFETCH(bool, byCode);
    QFETCH(QString, typed);
    ClientFixture f;
    FakeApi api(f.server);
    const FakeAccount &account = api.account(role);

    ApiUser user;
    if (byCode) {
        // Checks the code's shape before any retyping: one of P, E or T, then three dash-separated
        // groups of three upper-case letters or digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[PET]-[A-Z0-9]{3}-[A-Z0-9]{3}-[A-Z0-9]{3}$"))
                    .match(account.accessCode)
                    .hasMatch());
        QString code = account.accessCode;
        // Sign-in must still succeed when the code is lower-cased or padded with blanks. A failure
        // here means the case or the blanks were not absorbed on the way in.
        if (typed == QLatin1String("lower"))
            code = code.toLower();
        if (typed == QLatin1String("blanks"))
            code = QStringLiteral("  ") + code + QStringLiteral(" ");
        user = test::waitFor(f.client->account().loginWithCode(code));
    } else {
        user = test::waitFor(f.client->account().login(account.email, account.password));
    }
    QCOMPARE(user.roles, QStringList{role});
    QCOMPARE(user.id, account.userId);
    QVERIFY(user.establishment.has_value());
    QVERIFY(!user.establishment->name.isEmpty());
    // The tokens just stored open the signed-in endpoints.
    QCOMPARE(test::waitFor(f.client->account().me()).identifier, account.email);
    QVERIFY(!test::waitFor(f.client->account().dashboard()).metrics.isEmpty());
}

void FakeApiTest::signInRefused_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // A password with a blank added is refused, not trimmed. A well-formed code with the wrong
    // leading letter gets 401. A code that is too short gets 422, as does the empty code sent by
    // the final branch.
    QTest::newRow("wrong password") << "password" << 401 << "invalid_credentials";
    QTest::newRow("password with a blank added") << "password blank" << 401 << "invalid_credentials";
    QTest::newRow("a parent's code under the pupil letter") << "letter" << 401 << "invalid_access_code";
    QTest::newRow("code too short") << "short" << 422 << "validation_failed";
    QTest::newRow("staff have no code") << "staff" << 422 << "validation_failed";
}

void FakeApiTest::signInRefused()
{
    QFETCH(QString, how);
    QFETCH(int, status);
    QFETCH(QString, code);
    ClientFixture f;
    FakeApi api(f.server);
    const FakeAccount &parent = api.account(QStringLiteral("ROLE_PARENT"));

    std::optional<ApiException> failure;
    if (how == QLatin1String("password"))
        failure = test::failureOf<ApiException>(f.client->account().login(parent.email, QStringLiteral("pas-le-bon")));
    else if (how == QLatin1String("password blank"))
        failure = test::failureOf<ApiException>(f.client->account().login(parent.email, parent.password + u' '));
    else if (how == QLatin1String("letter"))
        failure = test::failureOf<ApiException>(f.client->account().loginWithCode(u'E' + parent.accessCode.mid(1)));
    else if (how == QLatin1String("short"))
        failure = test::failureOf<ApiException>(f.client->account().loginWithCode(parent.accessCode.left(8)));
    else
        failure = test::failureOf<ApiException>(f.client->account().loginWithCode(QString()));
    QVERIFY(failure);
    QCOMPARE(failure->statusCode(), status);
    QCOMPARE(failure->code(), code);
    QVERIFY(!failure->message().isEmpty());
    // Whatever the refusal, no session may be left stored behind it.
    QVERIFY(!test::waitFor(f.client->account().hasSession()));
}

void FakeApiTest::tokens()
{
    Signed s(QStringLiteral("ROLE_ADMIN"));
    const QString base = s.f.server.baseUrl();

    // A bare request without token, and with a made-up one.
    QNetworkAccessManager network;
    // Bypasses the client's token handling. No Authorization header and a made-up bearer must both
    // get 401 with the error code "unauthorized".
    for (const QByteArray &header : {QByteArray(), QByteArray("Bearer acc-0000")}) {
        QNetworkRequest request(QUrl(base + QStringLiteral("/api/students")));
        if (!header.isEmpty())
            request.setRawHeader("Authorization", header);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        // Waits at most five seconds for the raw reply, so a stuck request fails the test instead
        // of hanging it.
        QVERIFY(test::waitFor(qCoro(reply.get()).waitForFinished(std::chrono::seconds(5))));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        // An unreadable body becomes JSON null through value_or, which then fails the comparison.
        QCOMPARE(text(json::parse(reply->readAll()).value_or(Json())["error"]["code"]), QStringLiteral("unauthorized"));
    }

    // An expired access token is refreshed once, and the refresh token is used up by it.
    const QString firstRefresh = test::waitFor(s.f.tokens->readRefreshToken()).value_or(QString());
    // After expiry, the next read must trigger exactly one refresh call. The stored refresh token
    // must then be replaced by a new, non-empty one.
    s.api.expireAccessTokens();
    QCOMPARE(test::waitFor(s.client().pupils().classes()).size(), 6);
    QCOMPARE(s.f.server.countTo(QStringLiteral("/api/auth/refresh")), 1);
    const QString secondRefresh = test::waitFor(s.f.tokens->readRefreshToken()).value_or(QString());
    QVERIFY(!secondRefresh.isEmpty() && secondRefresh != firstRefresh);
    // Posting the first refresh token again must give 401, because a refresh token works only
    // once.
    QNetworkRequest reuse(QUrl(base + QStringLiteral("/api/auth/refresh")));
    reuse.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> reused(
        network.post(reuse, json::dump(Json{{"refresh_token", json::toStd(firstRefresh)}})));
    QVERIFY(test::waitFor(qCoro(reused.get()).waitForFinished(std::chrono::seconds(5))));
    QCOMPARE(reused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);

    // Revoked tokens end the sign-in.
    s.api.revokeTokens();
    const auto failure = test::failureOf<ApiException>(s.client().pupils().classes());
    QVERIFY(failure);
    QCOMPARE(failure->statusCode(), 401);
    QVERIFY(!test::waitFor(s.client().account().hasSession()));
}

void FakeApiTest::endpointGroups_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<qsizetype>("atLeast");
    // Each row names a probe, the role to sign in with, and the smallest count that passes. The
    // threshold defaults to 1.
    const auto row = [](const char *name, const char *role, Probe probe, qsizetype atLeast = 1) {
        QTest::newRow(name) << QString::fromLatin1(role) << probe << atLeast;
    };
    // The default query must report 24 pupils on a single page, or the probe returns -1 whatever
    // the page holds.
    row(
        "pupils, first page of 25 of 24", "ROLE_ADMIN",
        [](ApiClient &c) -> qsizetype {
            const StudentPage page = test::waitFor(c.pupils().students({}));
            return page.totalItems == 24 && page.totalPages == 1 ? page.items.size() : -1;
        },
        24);
    // 24 pupils at 10 per page make 3 pages, and page 2 is full, so 10 items are expected.
    row(
        "pupils, second page of 10", "ROLE_ADMIN",
        [](ApiClient &c) -> qsizetype {
            const StudentPage page = test::waitFor(c.pupils().students(pupils(10, 2)));
            return page.totalPages == 3 && page.page == 2 ? page.items.size() : -1;
        },
        10);
    // The search " toure " must match "Touré", so blanks and accents are ignored. Exactly one hit
    // is required.
    row("pupils, search without accents", "ROLE_ADMIN", [](ApiClient &c) -> qsizetype {
        const StudentPage page = test::waitFor(c.pupils().students(pupils(25, 1, QStringLiteral(" toure "))));
        return page.items.size() == 1 && page.items[0].lastName == QStringLiteral("Touré") ? 1 : -1;
    });
    row(
        "pupils of one class", "ROLE_ADMIN",
        [](ApiClient &c) -> qsizetype {
            // Any pupil outside class 14, or with no class at all, makes the probe return -1. Only
            // after this check is the same query read again and counted.
            for (const StudentSummary &pupil : test::waitFor(c.pupils().students(pupils(25, 1, {}, 14))).items) {
                if (!pupil.schoolClass || pupil.schoolClass->id != 14)
                    return -1;
            }
            return test::waitFor(c.pupils().students(pupils(25, 1, {}, 14))).items.size();
        },
        4);
    row("reference data", "ROLE_ENSEIGNANT", [](ApiClient &c) -> qsizetype {
        const Json data = test::waitFor(c.pupils().referenceData());
        // Taking the smallest of the three sizes means any one missing or empty list fails the
        // row.
        return std::min({size(data, "teachings"), size(data, "recipients"), size(data, "academic_years")});
    });
    row(
        "fees of the reference data", "ROLE_COMPTABLE",
        [](ApiClient &c) -> qsizetype { return size(test::waitFor(c.pupils().referenceData()), "fees"); }, 2);
    // Module rows carry a null probe. endpointGroups then finds the module again by the key in the
    // row's tag. Only paths under /api/ get a row.
    for (const MvpModule &module : mvpModules()) {
        if (module.path.startsWith(QLatin1String("/api/")))
            QTest::addRow("module %s", qPrintable(module.key))
                << QStringLiteral("ROLE_ADMIN") << Probe(nullptr) << qsizetype(1);
    }
    row(
        "registrations", "ROLE_ADMIN",
        [](ApiClient &c) -> qsizetype { return test::waitFor(c.sync().registrations()).size(); }, 20);
    row("cash summary", "ROLE_COMPTABLE", [](ApiClient &c) -> qsizetype {
        const Json summary = test::waitFor(c.pupils().cashSummary());
        // The balance must be exactly 125000 minus 42500, that is 82500.
        return summary.value("balance", 0.0) == 125000.0 - 42500.0 ? 1 : -1;
    });
    row("teacher presence", "ROLE_ENSEIGNANT", [](ApiClient &c) -> qsizetype {
        const Json overview = test::waitFor(c.academic().teacherPresenceOverview());
        // The board shows the QR card only for an image it can decode, and the hours by their name.
        const std::optional<QByteArray> qr = teacher_presence::qrImage(overview.value("teacher_qr", Json()));
        // The QR image must decode to a non-null QImage, and the payroll summary must name
        // completed_hours. Only then is the presence of sessions checked.
        const bool readable =
            qr && !QImage::fromData(*qr).isNull() && overview["payroll_summary"].contains("completed_hours");
        return readable && overview.contains("sessions") ? 1 : -1;
    });
    row(
        "admissions", "ROLE_SURVEILLANT",
        [](ApiClient &c) -> qsizetype { return test::waitFor(c.academic().admissions()).size(); }, 2);
    row("meetings", "ROLE_PARENT",
        [](ApiClient &c) -> qsizetype { return test::waitFor(c.academic().parentTeacherMeetings()).size(); });
    row("authorizations", "ROLE_PARENT",
        [](ApiClient &c) -> qsizetype { return test::waitFor(c.academic().activityAuthorizations()).size(); });
    row("orientation", "ROLE_ADMIN",
        [](ApiClient &c) -> qsizetype { return test::waitFor(c.academic().orientationRecords()).size(); });
    row(
        "transport for the driver", "ROLE_CHAUFFEUR",
        [](ApiClient &c) -> qsizetype {
            const Json overview = test::waitFor(c.schoolServices().transportOverview());
            // The driver may operate but not manage the transport. The count is the passengers of
            // the first trip, and at least 4 are required.
            return overview["can_operate"] == true && overview["can_manage"] == false
                       ? size(overview["trips"][0], "passengers")
                       : -1;
        },
        4);
    row("canteen records", "ROLE_CANTINIER", [](ApiClient &c) -> qsizetype {
        return size(test::waitFor(c.schoolServices().canteenRecords()), "subscriptions");
    });
    row("canteen billing", "ROLE_PARENT",
        [](ApiClient &c) -> qsizetype { return size(test::waitFor(c.schoolServices().canteenBilling()), "invoices"); });
    row("library", "ROLE_BIBLIOTHECAIRE",
        [](ApiClient &c) -> qsizetype { return size(test::waitFor(c.schoolServices().libraryOverview()), "loans"); });
    row(
        "infirmary pupils", "ROLE_INFIRMIER",
        [](ApiClient &c) -> qsizetype { return test::waitFor(c.schoolServices().infirmaryStudents()).size(); }, 24);
    row(
        "contracts with their documents", "ROLE_ADMIN",
        [](ApiClient &c) -> qsizetype { return test::waitFor(c.schoolServices().projectContracts()).size(); }, 2);
    row("web hand-off", "ROLE_ADMIN", [](ApiClient &c) -> qsizetype {
        return test::waitFor(c.account().webHandoffUrl()).scheme() == QLatin1String("https") ? 1 : -1;
    });
    row("device registered, then removed", "ROLE_PARENT", [](ApiClient &c) -> qsizetype {
        test::waitFor(c.account().registerDevice(QStringLiteral("android"), std::nullopt));
        test::waitFor(c.account().unregisterDevice());
        // A second removal answering 404 shows the first one really removed the device.
        return test::failureOf<ApiException>(c.account().unregisterDevice())->statusCode() == 404 ? 1 : -1;
    });
}

void FakeApiTest::endpointGroups()
{
    QFETCH(QString, role);
    QFETCH(Probe, probe);
    QFETCH(qsizetype, atLeast);
    Signed s(role);
    qsizetype found = 0;
    if (probe) {
        found = probe(s.client());
    } else {
        // The tag reads "module " followed by the key, so the second blank-separated word is the
        // key.
        const QString key = QString::fromLatin1(QTest::currentDataTag()).section(u' ', 1);
        const MvpModule &module = moduleByKey(key);
        // Overviews answer one object, which the client gives back as a list of one record.
        found = test::waitFor(s.client().pupils().moduleItems(module.path, {})).size();
    }
    // The message gives both counts, so a failing row shows how short it fell.
    QVERIFY2(found >= atLeast, qPrintable(QStringLiteral("%1 found, %2 expected").arg(found).arg(atLeast)));
}

void FakeApiTest::createdRecordsShowInLaterReads()
{
    Signed s(QStringLiteral("ROLE_ADMIN"));
    ApiClient &c = s.client();

    // The last name is sent with blanks around it and must come back trimmed.
    const StudentSummary pupil =
        test::waitFor(c.pupils().createStudent(
                          newPupil(QStringLiteral("PAL-2025-0100"), QStringLiteral(" Gba "), QStringLiteral("Noël"))))
            .value;
    QVERIFY(pupil.id > 0);
    QCOMPARE(pupil.lastName, QStringLiteral("Gba"));
    // A lower-case search must find the new pupil as the first hit.
    QCOMPARE(test::waitFor(c.pupils().students(pupils(25, 1, QStringLiteral("gba")))).items.value(0).id, pupil.id);
    // Reusing the matricule gives 409, and the error details name the existing pupil's id.
    const auto duplicate = test::failureOf<ApiException>(
        c.pupils().createStudent(newPupil(QStringLiteral("PAL-2025-0100"), QStringLiteral("X"), QStringLiteral("Y"))));
    QVERIFY(duplicate);
    QCOMPARE(duplicate->statusCode(), 409);
    QCOMPARE(text(duplicate->details()["existing"]["id"]), QString::number(pupil.id));

    // The grade is created online, so it is not queued. A filter on student_id then finds exactly
    // that one grade, with its subject and pupil filled in.
    QVERIFY(
        !test::waitFor(c.pupils().createModuleRecord(QStringLiteral("/api/notes"),
                                                     Json{{"student_id", pupil.id}, {"subject_id", 2}, {"score", 15}}))
             .queued);
    PupilsApi::ModuleItemsQuery byPupil;
    byPupil.filters = {{QStringLiteral("student_id"), QString::number(pupil.id)}};
    const QList<Json> grades = test::waitFor(c.pupils().moduleItems(QStringLiteral("/api/notes"), byPupil));
    QCOMPARE(grades.size(), 1);
    QCOMPARE(text(grades[0]["subject"]["name"]), QStringLiteral("Français"));
    QCOMPARE(text(grades[0]["student"]["last_name"]), QStringLiteral("Gba"));

    const qint64 teacher = s.api.account(QStringLiteral("ROLE_ENSEIGNANT")).userId;
    // The message is sent with blanks around it, and the stored content must be the trimmed text.
    QVERIFY(
        !test::waitFor(c.pupils().sendMessage(QStringLiteral(" Réunion lundi "), teacher, QStringLiteral("Conseil")))
             .queued);
    QVERIFY(containsText(test::waitFor(c.pupils().moduleItems(QStringLiteral("/api/messages"), {})), "content",
                         "Réunion lundi"));

    // A new stop shows up at the end of the stop list in the next transport overview.
    test::waitFor(c.schoolServices().createTransportStop(QStringLiteral("Rue 12"), QStringLiteral("Marché de Cocody")));
    const Json stops = test::waitFor(c.schoolServices().transportOverview())["configuration"]["stops"];
    QCOMPARE(text(stops.back()["name"]), QStringLiteral("Marché de Cocody"));

    // A sanction for a pupil id the data set does not hold is refused with 422.
    const auto unknownPupil =
        test::failureOf<ApiException>(c.pupils().createModuleRecord(QStringLiteral("/api/sanctions"),
                                                                    Json{{"student_id", 99999}, {"type", "Retenue"}}));
    QVERIFY(unknownPupil);
    QCOMPARE(unknownPupil->statusCode(), 422);
}

void FakeApiTest::familiesSeeOnlyTheirChildren()
{
    Signed s(QStringLiteral("ROLE_PARENT"));
    // A parent's pupil list, grades and dashboard count all cover only children 101 and 102.
    QList<qint64> ids;
    for (const StudentSummary &child : test::waitFor(s.client().pupils().students({})).items)
        ids.append(child.id);
    QCOMPARE(ids, (QList<qint64>{101, 102}));
    for (const Json &grade : test::waitFor(s.client().pupils().moduleItems(QStringLiteral("/api/notes"), {})))
        QVERIFY(grade["student"]["id"] == 101 || grade["student"]["id"] == 102);
    QCOMPARE(test::waitFor(s.client().account().dashboard()).metric(QStringLiteral("children")), 2.0);
}

void FakeApiTest::establishmentSwitch()
{
    Signed s(QStringLiteral("ROLE_ADMIN"));
    const ApiUser user = test::waitFor(s.client().account().me());
    // The admin belongs to two establishments. Selecting the second changes which classes are
    // read, and which establishment the dashboard names.
    QCOMPARE(user.establishments.size(), 2);
    test::waitFor(s.client().account().selectEstablishment(user.establishments[1]));
    const QList<SchoolClass> classes = test::waitFor(s.client().pupils().classes());
    QCOMPARE(classes.size(), 2);
    QCOMPARE(classes[0].name, QStringLiteral("6e 1"));
    QCOMPARE(test::waitFor(s.client().account().dashboard()).establishmentName, QStringLiteral("Collège Saint-Michel"));

    // An establishment the account does not belong to is refused, whatever the client sends.
    Signed other(QStringLiteral("ROLE_COMPTABLE"));
    test::waitFor(other.f.tokens->saveActiveEstablishmentId(2));
    QCOMPARE(test::failureOf<ApiException>(other.client().pupils().classes())->statusCode(), 403);
}

void FakeApiTest::offlineRegistrationReplaysIntoAConflict()
{
    Signed s(QStringLiteral("ROLE_ADMIN"));
    ApiClient &c = s.client();
    // Both registrations are taken while the server is offline. They are kept for replay, and
    // lastResponseOffline reports the last answer as offline.
    s.f.server.goOffline();
    // Pupil 104 is registered already; pupil 123 is not.
    test::waitFor(c.sync().createRegistration(14, QStringLiteral("3e B"), 104, QStringLiteral("Traoré Moussa"),
                                              QStringLiteral("reinscription")));
    test::waitFor(c.sync().createRegistration(13, QStringLiteral("4e A"), 123, QStringLiteral("Tanoh Christelle"),
                                              QStringLiteral("inscription")));
    QVERIFY(c.lastResponseOffline());
    QVERIFY(s.f.server.goOnline());

    // The replay result is compared as a whole, and it leaves exactly one registration conflict to
    // resolve.
    QCOMPARE(test::waitFor(c.sync().syncPending()), (OfflineSyncResult{1, 1, 1}));
    const QList<OfflineConflict> conflicts = test::waitFor(c.sync().registrationConflicts());
    QCOMPARE(conflicts.size(), 1);
    // Resolving with mergeLocal empties the conflict list. Pupil 104 then has exactly one
    // registration, in class 14 as sent offline, and pupil 123 is registered too.
    test::waitFor(c.sync().resolveRegistrationConflict(conflicts[0], RegistrationConflictStrategy::mergeLocal));
    QVERIFY(test::waitFor(c.sync().registrationConflicts()).isEmpty());

    const QList<Json> rows = test::waitFor(c.sync().registrations());
    int ofMoussa = 0;
    for (const Json &row : rows) {
        if (row["student"]["id"] == 104) {
            ++ofMoussa;
            QCOMPARE(text(row["class"]["id"]), QStringLiteral("14"));
        }
    }
    QCOMPARE(ofMoussa, 1);
    QVERIFY(std::any_of(rows.cbegin(), rows.cend(), [](const Json &row) { return row["student"]["id"] == 123; }));
}

void FakeApiTest::replayedChangeIsAppliedOnce()
{
    Signed s(QStringLiteral("ROLE_ADMIN"));
    // Records are counted straight from the fake API's data, not through the client, so the check
    // does not depend on what the client reads back.
    const qsizetype before = s.api.records(QStringLiteral("/api/payments")).size();
    const Json body{{"student_id", 105}, {"amount", 25000}, {"mode", "Espèces"}};
    // Sent again under the same key, as the outbox does after an answer lost on its way back.
    QVERIFY(!test::waitFor(s.client().pupils().createModuleRecord(QStringLiteral("/api/payments"), body)).queued);
    const RecordedRequest sent = s.f.server.requestsTo(QStringLiteral("/api/payments")).last();
    QNetworkAccessManager network;
    QNetworkRequest again(QUrl(s.f.server.baseUrl() + QStringLiteral("/api/payments")));
    // Copies every recorded header except Host and Content-Length, which the network manager sets
    // itself. The resent post therefore carries the same key.
    for (const auto &[name, value] : sent.headers) {
        if (name.compare("Host", Qt::CaseInsensitive) != 0 && name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            again.setRawHeader(name, value);
    }
    std::unique_ptr<QNetworkReply> reply(network.post(again, sent.body));
    QVERIFY(test::waitFor(qCoro(reply.get()).waitForFinished(std::chrono::seconds(5))));
    // The repeated post still answers 201, yet only one payment is stored in all.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    QCOMPARE(s.api.records(QStringLiteral("/api/payments")).size(), before + 1);
}

void FakeApiTest::mobileMoneySettlesAndGivesAReceipt()
{
    Signed s(QStringLiteral("ROLE_PARENT"));
    ApiClient &c = s.client();
    const qsizetype payments = test::waitFor(c.pupils().moduleItems(QStringLiteral("/api/payments"), {})).size();

    // The amount goes as text and the phone number with blanks around it. The transaction starts
    // out pending.
    const MobileMoneyTransaction started = test::waitFor(
        c.schoolServices().initiateMobileMoney(QStringLiteral("15000"), 2501, QStringLiteral(" 07 12 34 56 78 "), 101));
    QVERIFY(started.isPending());
    // Asking for a receipt before the transaction settles gives 409.
    QCOMPARE(test::failureOf<ApiException>(c.schoolServices().mobileMoneyReceiptUrl(started.referenceId))->statusCode(),
             409);
    MobileMoneyTransaction polled = test::waitFor(c.schoolServices().mobileMoneyTransaction(started.referenceId));
    // Polls up to five more times, stopping as soon as the transaction is no longer pending.
    for (int i = 0; i < 5 && polled.isPending(); ++i)
        polled = test::waitFor(c.schoolServices().mobileMoneyTransaction(started.referenceId));
    QVERIFY(polled.isSuccessful());
    QVERIFY(polled.receiptNumber().has_value());
    QCOMPARE(test::waitFor(c.schoolServices().mobileMoneyReceiptUrl(started.referenceId)).scheme(),
             QStringLiteral("https"));
    // The settled transaction shows up as one more payment in the parent's list.
    QCOMPARE(test::waitFor(c.pupils().moduleItems(QStringLiteral("/api/payments"), {})).size(), payments + 1);

    // Paying for pupil 104, who is not this parent's child, is refused with 422.
    const auto otherChild = test::failureOf<ApiException>(
        c.schoolServices().initiateMobileMoney(QStringLiteral("15000"), 2501, QStringLiteral("0712345678"), 104));
    QVERIFY(otherChild);
    QCOMPARE(otherChild->statusCode(), 422);
}

void FakeApiTest::testScenariosWinOverDefaults()
{
    Signed s(QStringLiteral("ROLE_ADMIN"));
    // failNext affects one request only. The first read gets the 503 with code "maintenance", and
    // the next read sees the 6 seeded classes again.
    s.f.server.failNext(QStringLiteral("/api/classes"), 503,
                        Json{{"error", {{"code", "maintenance"}, {"message", "Maintenance en cours."}}}});
    QCOMPARE(test::failureOf<ApiException>(s.client().pupils().classes())->code(), QStringLiteral("maintenance"));
    QCOMPARE(test::waitFor(s.client().pupils().classes()).size(), 6);

    // A fixed answer for this path wins over the fake API's own handling, so marking message 2702
    // read fails with 404.
    s.f.server.answer(QStringLiteral("/api/messages/2702/read"), FakeReply::json(404, Json::object()));
    QCOMPARE(test::failureOf<ApiException>(s.client().pupils().markMessageRead(2702))->statusCode(), 404);

    // The data set can be changed under the API.
    s.api.data()["classes"].push_back(Json{{"id", 17}, {"name", "Tle A"}, {"level", "Tle"}, {"establishment_id", 1}});
    QCOMPARE(test::waitFor(s.client().pupils().classes()).size(), 7);
}

QTEST_GUILESS_MAIN(FakeApiTest)
#include "test_fake_api.moc"
