/*
 * Tests the record types that turn server JSON answers into typed values: users and their
 * establishments, dashboard metrics, student summaries and pages, mobile-money transactions and
 * school classes. Each test builds a record through fromJson or fromAnswer from JSON text, then
 * checks its fields and derived texts against a data table. The tables probe members of the wrong
 * type, nulls, blank strings, inputs that are not objects, and numbers whose written form matters.
 * The logo tests check how a stored logo path becomes an absolute http or https address against a
 * base URL, and which forms give no address.
 */
#include "models/records.h"
#include "services/json.h"

#include <optional>
#include <QtCore/QUrl>
#include <QtTest/QTest>

namespace {

// Parsing from text keeps each number's kind (5 and 5.0), as the answers reach the records.
Json parsed(const char *text)
{
    // json::parse returns an optional. A literal that does not parse stops the run with qFatal,
    // since every test row depends on its record.
    const auto document = json::parse(QByteArray(text));
    if (!document)
        qFatal("test JSON does not parse: %s", text);
    return *document;
}

using OptionalText = std::optional<QString>;

} // namespace

// Registers the optional text type so it can serve as a QTest column and be compared by QTEST.
Q_DECLARE_METATYPE(OptionalText)

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void userEstablishment_data();
    void userEstablishment();
    void userNames_data();
    void userNames();
    void profileLabel_data();
    void profileLabel();
    void userListsSkipForeignItems();
    void establishmentLogoMember();
    void resolvedLogoUrl_data();
    void resolvedLogoUrl();
    void resolvedLogoUrlUsesTheBuiltBaseUrl();
    void dashboardData();
    void dashboardEstablishment_data();
    void dashboardEstablishment();
    void studentTexts_data();
    void studentTexts();
    void studentPage_data();
    void studentPage();
    void transactionStatus_data();
    void transactionStatus();
    void transactionAmount_data();
    void transactionAmount();
    void transactionDerivedTexts_data();
    void transactionDerivedTexts();
    void recordsFromNonObjectsTakeTheirFallbacks();
};

// A nested establishment object gives the establishment, and its own id wins over establishment_id
// (3, not 9). Otherwise establishment_id alone gives one with an empty name and no logo. The
// member logo fills logoUrl. The fractional id 7.9 is truncated to 7, and a null or missing id
// gives no establishment.
void TestRecords::userEstablishment_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<OptionalText>("logo");

    QTest::newRow("object") << QByteArray(
                                   R"({"establishment": {"id": 3, "name": "Lycée Moderne", "logo": "l.png"},
                                              "establishment_id": 9})")
                            << true << qint64(3) << "Lycée Moderne" << OptionalText("l.png");
    QTest::newRow("id only") << QByteArray(R"({"establishment_id": 7})") << true << qint64(7) << "" << OptionalText();
    QTest::newRow("fractional id truncated")
        << QByteArray(R"({"establishment_id": 7.9})") << true << qint64(7) << "" << OptionalText();
    QTest::newRow("not an object, id given") << QByteArray(R"({"establishment": "Lycée", "establishment_id": 4})")
                                             << true << qint64(4) << "" << OptionalText();
    QTest::newRow("neither") << QByteArray(R"({"id": 1})") << false << qint64(0) << "" << OptionalText();
    QTest::newRow("null id") << QByteArray(R"({"establishment_id": null})") << false << qint64(0) << ""
                             << OptionalText();
}

// Fields are checked only when an establishment is expected; QTEST reads each expected value from
// the named column.
void TestRecords::userEstablishment()
{
    QFETCH(QByteArray, user);
    QFETCH(bool, present);
    const ApiUser parsedUser = ApiUser::fromJson(parsed(user.constData()));
    QCOMPARE(parsedUser.establishment.has_value(), present);
    if (!present)
        return;
    QTEST(parsedUser.establishment->id, "id");
    QTEST(parsedUser.establishment->name, "name");
    QTEST(parsedUser.establishment->logoUrl, "logo");
}

// displayName joins first and last names with a space, skipping blank ones without trimming the
// others: ' awa ' and 'diop' give ' awa  diop'. With no names it is the identifier before any @,
// so '@ecole.sn' gives an empty name. initials take the upper-cased first letters of at most two
// words, so 'Marie Claire Traoré' gives MC. An empty display name gives the fixed QM.
void TestRecords::userNames_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("initials");

    QTest::newRow("e-mail, no names") << QByteArray(R"({"identifier": "awa.diop@ecole.sn"})") << "awa.diop"
                                      << "A";
    QTest::newRow("blank names, empty identifier")
        << QByteArray(R"({"identifier": "", "first_name": "  ", "last_name": ""})") << ""
        << "QM";
    QTest::newRow("identifier starting with @") << QByteArray(R"({"identifier": "@ecole.sn"})") << ""
                                                << "QM";
    QTest::newRow("code without @") << QByteArray(R"({"identifier": "P12345ABC"})") << "P12345ABC"
                                    << "P";
    QTest::newRow("two first names") << QByteArray(R"({"first_name": "Marie Claire", "last_name": "Traoré"})")
                                     << "Marie Claire Traoré"
                                     << "MC";
    QTest::newRow("blank first name") << QByteArray(R"({"identifier": "x@y", "first_name": " ", "last_name": "Konan"})")
                                      << "Konan"
                                      << "K";
    QTest::newRow("names kept untrimmed")
        << QByteArray(R"({"first_name": " awa ", "last_name": "diop"})") << " awa  diop"
        << "AD";
    QTest::newRow("accented lower case") << QByteArray(R"({"first_name": "élodie", "last_name": "ouattara"})")
                                         << "élodie ouattara"
                                         << "ÉO";
    // A letter outside the BMP is a surrogate pair in UTF-16. The initial keeps both halves, so
    // the letter comes out whole.
    QTest::newRow("letter outside the BMP")
        << QByteArray(R"({"first_name": "\ud835\udc9c\ud835\udc9c"})")
        << QString::fromUtf8("\xF0\x9D\x92\x9C\xF0\x9D\x92\x9C") << QString::fromUtf8("\xF0\x9D\x92\x9C");
    // Names that are not strings count as missing, so the identifier before @ gives 'k'.
    QTest::newRow("names of another type")
        << QByteArray(R"({"identifier": "k@e", "first_name": 5, "last_name": null})") << "k"
        << "K";
}

void TestRecords::userNames()
{
    QFETCH(QByteArray, user);
    const ApiUser parsedUser = ApiUser::fromJson(parsed(user.constData()));
    QTEST(parsedUser.displayName(), "displayName");
    QTEST(parsedUser.initials(), "initials");
}

// The rows show pairs decided whatever their order: admin over pupil, teacher over parent,
// accountant over school life, school life over driver, driver over parent and parent over pupil.
// No roles, roles without a label, or lower-case codes all give the default label.
void TestRecords::profileLabel_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QString>("label");

    QTest::newRow("none") << QStringList{} << "Quillmar";
    QTest::newRow("canteen staff alone") << QStringList{"ROLE_CANTINIER"} << "Quillmar";
    QTest::newRow("librarian alone") << QStringList{"ROLE_BIBLIOTHECAIRE"} << "Quillmar";
    QTest::newRow("teacher beats parent") << QStringList{"ROLE_PARENT", "ROLE_ENSEIGNANT"} << "Espace enseignant";
    QTest::newRow("admin first whatever the order") << QStringList{"ROLE_ELEVE", "ROLE_ADMIN"} << "Administration";
    QTest::newRow("accountant") << QStringList{"ROLE_SURVEILLANT", "ROLE_COMPTABLE"} << "Comptabilité";
    QTest::newRow("school life") << QStringList{"ROLE_CHAUFFEUR", "ROLE_SURVEILLANT"} << "Vie scolaire";
    QTest::newRow("nurse") << QStringList{"ROLE_INFIRMIER"} << "Infirmerie scolaire";
    QTest::newRow("driver") << QStringList{"ROLE_PARENT", "ROLE_CHAUFFEUR"} << "Transport scolaire";
    QTest::newRow("parent") << QStringList{"ROLE_ELEVE", "ROLE_PARENT"} << "Espace parent";
    QTest::newRow("pupil") << QStringList{"ROLE_ELEVE"} << "Espace élève";
    QTest::newRow("lower case matches nothing") << QStringList{"role_admin"} << "Quillmar";
}

// The user is built as JSON holding only a roles array, so fromJson reads the roles the same way
// as server data.
void TestRecords::profileLabel()
{
    QFETCH(QStringList, roles);
    Json user = Json::object();
    user["roles"] = Json::array();
    for (const QString &role : roles)
        user["roles"].push_back(json::toStd(role));
    QTEST(ApiUser::fromJson(user).profileLabel(), "label");
}

// The id -3.7 is truncated toward zero to -3. Roles that are not strings and establishments that
// are not objects are dropped, the rest keep their order, and logo_url is read as the logo.
void TestRecords::userListsSkipForeignItems()
{
    const ApiUser user = ApiUser::fromJson(parsed(R"({
        "id": -3.7, "identifier": "admin@ecole.sn",
        "roles": [1, "ROLE_PARENT", null, {"x": 1}, "ROLE_ELEVE"],
        "establishments": [{"id": 2, "name": "B"}, "C", {"id": 1, "name": "A", "logo_url": "https://x.example/a.png"}, 4]
    })"));
    QCOMPARE(user.id, qint64(-3));
    QCOMPARE(user.roles, (QStringList{"ROLE_PARENT", "ROLE_ELEVE"}));
    QCOMPARE(user.establishments.size(), 2);
    QCOMPARE(user.establishments.at(0).name, QStringLiteral("B"));
    QCOMPARE(user.establishments.at(1).id, qint64(1));
    QCOMPARE(user.establishments.at(1).logoUrl, OptionalText("https://x.example/a.png"));
}

// logo_url wins over logo, and a null logo_url falls through to logo. A logo that is not a string
// gives no URL.
void TestRecords::establishmentLogoMember()
{
    QCOMPARE(ApiEstablishment::fromJson(parsed(R"({"logo_url": "a.png", "logo": "b.png"})")).logoUrl,
             OptionalText("a.png"));
    QCOMPARE(ApiEstablishment::fromJson(parsed(R"({"logo_url": null, "logo": "b.png"})")).logoUrl,
             OptionalText("b.png"));
    QCOMPARE(ApiEstablishment::fromJson(parsed(R"({"logo": 12})")).logoUrl, OptionalText());
}

// Backslashes become slashes and the value is trimmed. Relative and rooted paths both resolve from
// the base host's root, so the base path v1/ is dropped; the port and query are kept, non-ASCII
// letters are percent-encoded, and ../ never leaves the host.
void TestRecords::resolvedLogoUrl_data()
{
    QTest::addColumn<OptionalText>("logo");
    QTest::addColumn<QString>("base");
    QTest::addColumn<OptionalText>("resolved");

    const QString api = QStringLiteral("https://api.quillmar.example/v1/");
    QTest::newRow("relative with backslashes") << OptionalText("uploads\\logos\\ecole.png") << api
                                               << OptionalText("https://api.quillmar.example/uploads/logos/ecole.png");
    QTest::newRow("absolute path keeps the port") << OptionalText(" /media/l.png ") << "http://127.0.0.1:8080/api"
                                                  << OptionalText("http://127.0.0.1:8080/media/l.png");
    QTest::newRow("relative keeps its query")
        << OptionalText("logo.png?v=3") << api << OptionalText("https://api.quillmar.example/logo.png?v=3");
    QTest::newRow("relative is encoded") << OptionalText(QString::fromUtf8("logos/mon école.png")) << api
                                         << OptionalText("https://api.quillmar.example/logos/mon%20%C3%A9cole.png");
    QTest::newRow("dot segments stay on the host")
        << OptionalText("..\\..\\etc\\logo.png") << api << OptionalText("https://api.quillmar.example/etc/logo.png");
    // An absolute https URL is normalised: scheme and host are lower-cased and ./ and ../ are
    // removed. An http URL stays http, and an absolute URL needs no base.
    QTest::newRow("https normalised") << OptionalText("HTTPS://CDN.Example.com/a/./b/../logo.png") << api
                                      << OptionalText("https://cdn.example.com/a/logo.png");
    QTest::newRow("http kept") << OptionalText("http://cdn.example.com/logo.png") << api
                               << OptionalText("http://cdn.example.com/logo.png");
    QTest::newRow("absolute needs no base")
        << OptionalText("https://cdn.example.com/l.png") << "" << OptionalText("https://cdn.example.com/l.png");
    QTest::newRow("none") << OptionalText() << api << OptionalText();
    QTest::newRow("blank") << OptionalText("  \t ") << api << OptionalText();
    // These forms give no address: other schemes, share and network paths, a slash followed by a
    // backslash, drive letters, https without a host, and a base that is empty, has no scheme or
    // is not http.
    QTest::newRow("file scheme") << OptionalText("file:///etc/passwd") << api << OptionalText();
    QTest::newRow("share path") << OptionalText("\\\\server\\share\\logo.png") << api << OptionalText();
    QTest::newRow("network-path reference") << OptionalText("//evil.example/logo.png") << api << OptionalText();
    QTest::newRow("slash then backslash") << OptionalText("/\\evil.example/logo.png") << api << OptionalText();
    QTest::newRow("drive letter") << OptionalText("C:\\logos\\ecole.png") << api << OptionalText();
    QTest::newRow("custom scheme") << OptionalText("quillmar://logo") << api << OptionalText();
    QTest::newRow("script") << OptionalText("javascript:alert(1)") << api << OptionalText();
    QTest::newRow("data") << OptionalText("data:image/png;base64,AAAA") << api << OptionalText();
    QTest::newRow("http without host") << OptionalText("https:///logo.png") << api << OptionalText();
    QTest::newRow("base without scheme") << OptionalText("logo.png") << "api.quillmar.example" << OptionalText();
    QTest::newRow("base not http") << OptionalText("logo.png") << "file:///srv/www" << OptionalText();
    QTest::newRow("no base") << OptionalText("logo.png") << "" << OptionalText();
}

void TestRecords::resolvedLogoUrl()
{
    QFETCH(OptionalText, logo);
    QFETCH(QString, base);
    ApiEstablishment establishment;
    establishment.logoUrl = logo;
    QTEST(establishment.resolvedLogoUrl(base), "resolved");
}

// Called without an argument, the resolver uses a base of its own. Only the shape of the result is
// checked: an http or https scheme, a host, and the path resolved from the host root.
void TestRecords::resolvedLogoUrlUsesTheBuiltBaseUrl()
{
    ApiEstablishment establishment;
    establishment.logoUrl = QStringLiteral("logos\\ecole.png");
    const OptionalText resolved = establishment.resolvedLogoUrl();
    QVERIFY(resolved.has_value());
    const QUrl url(*resolved);
    QVERIFY(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    QVERIFY(!url.host().isEmpty());
    QCOMPARE(url.path(), QStringLiteral("/logos/ecole.png"));
}

// Metrics keep the server's member order, and values that are not numbers (text, null) become 0.
// metric() returns no value for a missing key rather than 0, and unread_notifications 3.9 is
// truncated to 3.
void TestRecords::dashboardData()
{
    const DashboardData data = DashboardData::fromJson(parsed(R"({
        "metrics": {"students": 1248, "label": "n/a", "empty": null, "classes": 32, "rate": 12.5},
        "unread_notifications": 3.9
    })"));
    QStringList keys;
    QList<double> values;
    for (const DashboardMetric &metric : data.metrics) {
        keys.append(metric.key);
        values.append(metric.value);
    }
    QCOMPARE(keys, (QStringList{"students", "label", "empty", "classes", "rate"}));
    QCOMPARE(values, (QList<double>{1248, 0, 0, 32, 12.5}));
    QCOMPARE(data.metric(QStringLiteral("classes")), std::optional<double>(32));
    QCOMPARE(data.metric(QStringLiteral("teachers")), std::optional<double>());
    QCOMPARE(data.unreadNotifications, qint64(3));
}

// The name is read only from an establishment object, and currency defaults to FCFA. None of these
// answers has metrics, so the list stays empty.
void TestRecords::dashboardEstablishment_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<OptionalText>("name");
    QTest::addColumn<QString>("currency");

    QTest::newRow("no establishment") << QByteArray(R"({"metrics": {}})") << OptionalText() << "FCFA";
    QTest::newRow("establishment not an object")
        << QByteArray(R"({"establishment": "Lycée"})") << OptionalText() << "FCFA";
    QTest::newRow("name without currency")
        << QByteArray(R"({"establishment": {"name": "Lycée"}})") << OptionalText("Lycée") << "FCFA";
    QTest::newRow("name and currency") << QByteArray(R"({"establishment": {"name": "Lycée", "currency": "XOF"}})")
                                       << OptionalText("Lycée") << "XOF";
}

void TestRecords::dashboardEstablishment()
{
    QFETCH(QByteArray, data);
    const DashboardData dashboard = DashboardData::fromJson(parsed(data.constData()));
    QTEST(dashboard.establishmentName, "name");
    QTEST(dashboard.currency, "currency");
    QVERIFY(dashboard.metrics.isEmpty());
}

// fullName puts the last name first, skipping blank parts. initials take the upper-cased first
// letters of the words: 'koné awa' gives KA and 'Jean Marc' gives JM. assistedLabel reads 'name
// (class) · matricule'. A class object without a name leaves empty parentheses, a missing or
// non-object class gives Sans classe, and a missing matricule leaves the end empty.
void TestRecords::studentTexts_data()
{
    QTest::addColumn<QByteArray>("student");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<QString>("assistedLabel");

    QTest::newRow("with class")
        << QByteArray(R"({"matricule": "MAT-01", "last_name": "koné", "first_name": "awa", "class": {"name": "6e A"}})")
        << "koné awa"
        << "KA"
        << "koné awa (6e A) · MAT-01";
    QTest::newRow("class without name")
        << QByteArray(R"({"matricule": "MAT-01", "last_name": "Koné", "first_name": "Awa", "class": {"id": 4}})")
        << "Koné Awa"
        << "KA"
        << "Koné Awa () · MAT-01";
    QTest::newRow("no class") << QByteArray(R"({"matricule": "MAT-02", "last_name": "Yao"})") << "Yao"
                              << "Y"
                              << "Yao (Sans classe) · MAT-02";
    QTest::newRow("class not an object") << QByteArray(R"({"matricule": "M", "last_name": "Yao", "class": "6e A"})")
                                         << "Yao"
                                         << "Y"
                                         << "Yao (Sans classe) · M";
    QTest::newRow("blank first name") << QByteArray(R"({"last_name": "Yao", "first_name": "   "})") << "Yao"
                                      << "Y"
                                      << "Yao (Sans classe) · ";
    QTest::newRow("blank last name") << QByteArray(R"({"last_name": " ", "first_name": "Jean Marc"})") << "Jean Marc"
                                     << "JM"
                                     << "Jean Marc (Sans classe) · ";
    QTest::newRow("no names") << QByteArray(R"({"matricule": "M"})") << ""
                              << ""
                              << " (Sans classe) · M";
}

void TestRecords::studentTexts()
{
    QFETCH(QByteArray, student);
    const StudentSummary summary = StudentSummary::fromJson(parsed(student.constData()));
    QTEST(summary.fullName(), "fullName");
    QTEST(summary.initials(), "initials");
    QTEST(summary.assistedLabel(), "assistedLabel");
}

// Items are read only from a data array, skipping entries that are not objects. Without
// pagination, page falls back on the page asked for (4), total pages on 1 and total items on 0.
// Pagination members of the wrong type take the same fallbacks one by one, while 7.0 is accepted
// as 7.
void TestRecords::studentPage_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("matricules");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("totalPages");
    QTest::addColumn<qint64>("totalItems");

    QTest::newRow("pagination") << QByteArray(R"({"data": [{"matricule": "A"}, 3, {"matricule": "B"}],
                                                 "meta": {"pagination": {"page": 2, "total_pages": 5, "total_items": 101}}})")
                                << QStringList{"A", "B"} << qint64(2) << qint64(5) << qint64(101);
    QTest::newRow("no meta") << QByteArray(R"({"data": [{"matricule": "A"}]})") << QStringList{"A"} << qint64(4)
                             << qint64(1) << qint64(0);
    QTest::newRow("no pagination, no list") << QByteArray(R"({"data": {"matricule": "A"}, "meta": {"revision": 2}})")
                                            << QStringList{} << qint64(4) << qint64(1) << qint64(0);
    QTest::newRow("pagination of other types")
        << QByteArray(R"({"data": [], "meta": {"pagination": {"page": "2", "total_pages": null, "total_items": 7.0}}})")
        << QStringList{} << qint64(4) << qint64(1) << qint64(7);
}

void TestRecords::studentPage()
{
    QFETCH(QByteArray, answer);
    // 4 is the page asked for, used when the answer gives none.
    const StudentPage page = StudentPage::fromAnswer(parsed(answer.constData()), 4);
    QStringList matricules;
    for (const StudentSummary &student : page.items)
        matricules.append(student.matricule);
    QTEST(matricules, "matricules");
    QTEST(page.page, "page");
    QTEST(page.totalPages, "totalPages");
    QTEST(page.totalItems, "totalItems");
}

// A missing or null status becomes created, which counts as pending. Pending covers created,
// pending and submission_unknown, while successful and failed match exactly and case-sensitively.
// Any other status is in none of the three groups and is shown as its raw code.
void TestRecords::transactionStatus_data()
{
    QTest::addColumn<QByteArray>("transaction");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("successful");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("label");

    QTest::newRow("no status") << QByteArray("{}") << "created" << true << false << false << "Initialisation";
    QTest::newRow("null status") << QByteArray(R"({"status": null})") << "created" << true << false << false
                                 << "Initialisation";
    QTest::newRow("pending") << QByteArray(R"({"status": "pending"})") << "pending" << true << false << false
                             << "En attente de validation MTN";
    QTest::newRow("submission unknown") << QByteArray(R"({"status": "submission_unknown"})") << "submission_unknown"
                                        << true << false << false << "Vérification MTN en cours";
    QTest::newRow("successful") << QByteArray(R"({"status": "successful"})") << "successful" << false << true << false
                                << "Paiement confirmé";
    QTest::newRow("failed") << QByteArray(R"({"status": "failed"})") << "failed" << false << false << true
                            << "Paiement échoué";
    QTest::newRow("unknown shown raw") << QByteArray(R"({"status": "cancelled"})") << "cancelled" << false << false
                                       << false << "cancelled";
    QTest::newRow("case matters") << QByteArray(R"({"status": "FAILED"})") << "FAILED" << false << false << false
                                  << "FAILED";
}

void TestRecords::transactionStatus()
{
    QFETCH(QByteArray, transaction);
    const MobileMoneyTransaction payment = MobileMoneyTransaction::fromJson(parsed(transaction.constData()));
    QTEST(payment.status, "status");
    QTEST(payment.isPending(), "pending");
    QTEST(payment.isSuccessful(), "successful");
    QTEST(payment.isFailed(), "failed");
    QTEST(payment.statusLabel(), "label");
}

// The amount is kept as text in the form the number was parsed. Integers stay plain even past the
// 64-bit signed range, a written fraction keeps at least one decimal (5.0), and other floats use
// their shortest form without an exponent: 1e3 gives 1000.0 and 1.5e-7 gives 0.00000015. A string
// is kept untouched, spaces included, and absent, null or boolean gives 0.
void TestRecords::transactionAmount_data()
{
    QTest::addColumn<QByteArray>("transaction");
    QTest::addColumn<QString>("amount");

    QTest::newRow("integer") << QByteArray(R"({"amount": 5})") << "5";
    QTest::newRow("integer written with a fraction") << QByteArray(R"({"amount": 5.0})") << "5.0";
    QTest::newRow("large integer") << QByteArray(R"({"amount": 150000})") << "150000";
    QTest::newRow("beyond 64-bit signed")
        << QByteArray(R"({"amount": 18446744073709551615})") << "18446744073709551615";
    QTest::newRow("negative") << QByteArray(R"({"amount": -2})") << "-2";
    QTest::newRow("fraction") << QByteArray(R"({"amount": 1500.75})") << "1500.75";
    QTest::newRow("shortest form") << QByteArray(R"({"amount": 0.1})") << "0.1";
    QTest::newRow("trailing zeros dropped") << QByteArray(R"({"amount": 2.50})") << "2.5";
    QTest::newRow("exponent") << QByteArray(R"({"amount": 1e3})") << "1000.0";
    QTest::newRow("small exponent") << QByteArray(R"({"amount": 1.5e-7})") << "0.00000015";
    QTest::newRow("large exponent") << QByteArray(R"({"amount": 2.5E21})") << "2500000000000000000000.0";
    QTest::newRow("string unchanged") << QByteArray(R"({"amount": " 5000.50 "})") << " 5000.50 ";
    QTest::newRow("absent") << QByteArray("{}") << "0";
    QTest::newRow("null") << QByteArray(R"({"amount": null})") << "0";
    QTest::newRow("boolean") << QByteArray(R"({"amount": true})") << "0";
}

void TestRecords::transactionAmount()
{
    QFETCH(QByteArray, transaction);
    QTEST(MobileMoneyTransaction::fromJson(parsed(transaction.constData())).amount, "amount");
}

// receiptNumber comes from payment.receipt_number only when that is a string, and feeName from
// fee.type with the default Frais scolaire. studentName prefers student.name, then the matricule,
// then Élève. A container member of another type gives the defaults.
void TestRecords::transactionDerivedTexts_data()
{
    QTest::addColumn<QByteArray>("transaction");
    QTest::addColumn<OptionalText>("receipt");
    QTest::addColumn<QString>("feeName");
    QTest::addColumn<QString>("studentName");

    QTest::newRow("everything") << QByteArray(R"({"payment": {"receipt_number": "RC-9"}, "fee": {"type": "Scolarité"},
                                                 "student": {"name": "Awa Koné", "matricule": "M-1"}})")
                                << OptionalText("RC-9") << "Scolarité"
                                << "Awa Koné";
    QTest::newRow("matricule only") << QByteArray(R"({"payment": {}, "fee": {"type": null},
                                                     "student": {"matricule": "M-1"}})")
                                    << OptionalText() << "Frais scolaire"
                                    << "M-1";
    QTest::newRow("nothing") << QByteArray("{}") << OptionalText() << "Frais scolaire"
                             << "Élève";
    QTest::newRow("members of other types")
        << QByteArray(R"({"payment": "RC-9", "fee": "Scolarité", "student": ["Awa"]})") << OptionalText()
        << "Frais scolaire"
        << "Élève";
    QTest::newRow("receipt number not text")
        << QByteArray(R"({"payment": {"receipt_number": 12}})") << OptionalText() << "Frais scolaire"
        << "Élève";
}

void TestRecords::transactionDerivedTexts()
{
    QFETCH(QByteArray, transaction);
    const MobileMoneyTransaction payment = MobileMoneyTransaction::fromJson(parsed(transaction.constData()));
    QTEST(payment.receiptNumber(), "receipt");
    QTEST(payment.feeName(), "feeName");
    QTEST(payment.studentName(), "studentName");
}

// fromJson on a value that is not an object gives the defaults. A user gets id 0, an empty
// identifier, no roles and no establishment. A transaction gets status created, currency XOF,
// amount 0, an empty student object and no payment.
void TestRecords::recordsFromNonObjectsTakeTheirFallbacks()
{
    const Json list = Json::array({1, 2});
    const ApiUser user = ApiUser::fromJson(list);
    QCOMPARE(user.id, qint64(0));
    QCOMPARE(user.identifier, QString());
    QVERIFY(user.roles.isEmpty());
    QVERIFY(!user.establishment);

    const MobileMoneyTransaction payment = MobileMoneyTransaction::fromJson(Json(nullptr));
    QCOMPARE(payment.status, QStringLiteral("created"));
    QCOMPARE(payment.currency, QStringLiteral("XOF"));
    QCOMPARE(payment.amount, QStringLiteral("0"));
    QVERIFY(payment.student == Json::object());
    QVERIFY(!payment.payment);

    const MobileMoneyTransaction full = MobileMoneyTransaction::fromJson(parsed(R"({
        "reference_id": "ref-1", "currency": "XAF", "failure_reason": "Solde insuffisant",
        "student": {"id": 4}, "payment": {"id": 9}})"));
    // With the members present, student and payment are kept as the raw JSON objects, and
    // failure_reason as optional text.
    QCOMPARE(full.referenceId, QStringLiteral("ref-1"));
    QCOMPARE(full.currency, QStringLiteral("XAF"));
    QCOMPARE(full.failureReason, OptionalText("Solde insuffisant"));
    QVERIFY(full.student == parsed(R"({"id": 4})"));
    QVERIFY(full.payment == std::optional<Json>(parsed(R"({"id": 9})")));

    // SchoolClass compares as a whole, built from id, name and student_count in that order. A
    // DashboardData read from a plain string equals a default-constructed one.
    const SchoolClass schoolClass = SchoolClass::fromJson(parsed(R"({"id": 5, "name": "CM2", "student_count": 31})"));
    QCOMPARE(schoolClass, (SchoolClass{5, QStringLiteral("CM2"), 31}));
    QVERIFY(DashboardData::fromJson(Json("text")) == DashboardData{});
}

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
