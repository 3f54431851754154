// The canteen billing rules: who counts as staff, which settings count, the invoice and request
// rows, the invoice menu, what the mobile-money page is opened with, and the action bodies.
#include "screens/canteen_billing_screen/canteen_billing_rules.h"

#include <QtTest/QtTest>

// Registers Json with the meta-type system so that it can serve as a QTest data column.
Q_DECLARE_METATYPE(Json)

namespace {

// Dumps to compact UTF-8 text, so comparisons see key order and number kinds.
QString dumped(const Json &value)
{
    return QString::fromUtf8(json::dump(value));
}

} // namespace

class CanteenBillingRulesTest : public QObject {
    Q_OBJECT

private slots:
    void staff_data();
    void staff();
    void menuEntries_data();
    void menuEntries();
    void rows();
    void payment_data();
    void payment();
    void bodies();
    void actionKeysTellChangesApart();
    void doneMessages_data();
    void doneMessages();
};

void CanteenBillingRulesTest::staff_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("staff");
    // The admin role alone is enough for staff.
    QTest::newRow("admin") << QStringList{"ROLE_ADMIN"} << true;
    // One staff role among other roles is enough.
    QTest::newRow("canteen") << QStringList{"ROLE_PARENT", "ROLE_CANTINIER"} << true;
    // The accounting role alone does not make staff.
    QTest::newRow("accountant") << QStringList{"ROLE_COMPTABLE"} << false;
    QTest::newRow("nobody") << QStringList{} << false;
}

void CanteenBillingRulesTest::staff()
{
    QFETCH(QStringList, roles);
    QFETCH(bool, staff);
    QCOMPARE(canteen_billing::isStaff(roles), staff);
}

void CanteenBillingRulesTest::menuEntries_data()
{
    QTest::addColumn<Json>("settings");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("entries");
    // Both switches on, shared by the first three rows.
    const Json both{{"mtn_enabled", true}, {"manual_validation_enabled", true}};
    QTest::newRow("both on") << both << "unpaid" << QStringList{"mtn", "validation"};
    // Only "paid" closes the menu; any other status, "partial" included, keeps both entries.
    QTest::newRow("any status but paid is open") << both << "partial" << QStringList{"mtn", "validation"};
    QTest::newRow("settled") << both << "paid" << QStringList{};
    QTest::newRow("mobile money only") << Json{{"mtn_enabled", true}, {"manual_validation_enabled", false}} << "unpaid"
                                       << QStringList{"mtn"};
    // Only JSON booleans count: the text "true" and the number 1 both leave the switches off.
    QTest::newRow("texts and numbers do not count")
        << Json{{"mtn_enabled", "true"}, {"manual_validation_enabled", 1}} << "unpaid" << QStringList{};
    QTest::newRow("no settings") << Json() << "unpaid" << QStringList{};
}

void CanteenBillingRulesTest::menuEntries()
{
    QFETCH(Json, settings);
    QFETCH(QString, status);
    QFETCH(QStringList, entries);
    Json billing = Json::object();
    // A null settings value leaves the key out of billing altogether, so the "no settings" row
    // tests a billing map without that key.
    if (!settings.is_null())
        billing["settings"] = settings;
    // The entries come in a fixed order, the mobile-money entry before manual validation.
    QCOMPARE(canteen_billing::menuEntries(billing, Json{{"status", json::toStd(status)}}), entries);
}

void CanteenBillingRulesTest::rows()
{
    const canteen_billing::InvoiceRow invoice = canteen_billing::invoiceRow(Json::parse(
        R"({"status": "paid", "student_name": "Awa", "month": "2026-03", "due_at": "10/03/2026", "outstanding": 0.0, "currency": "EUR"})"));
    // The "paid" status marks the invoice row settled.
    QCOMPARE(invoice.settled, true);
    QCOMPARE(invoice.title, QStringLiteral("Awa · 2026-03"));
    // The subtitle shows the due date and the outstanding amount as sent (0.0 keeps its decimal),
    // followed by the local currency word instead of the invoice's currency field.
    QCOMPARE(invoice.subtitle, QStringLiteral("Échéance 10/03/2026 · Reste 0.0 FCFA"));

    const Json waiting = Json::parse(
        R"({"id": 4, "status": "submitted", "student_name": "Awa", "reference": "MM-1", "note": "guichet"})");
    // The second argument lets staff validate: a submitted request is validatable only when it is
    // true.
    canteen_billing::RequestRow row = canteen_billing::requestRow(waiting, true);
    QCOMPARE(row.title, QStringLiteral("Awa · MM-1"));
    QCOMPARE(row.subtitle, QStringLiteral("guichet"));
    QVERIFY(row.validatable);
    QVERIFY(!canteen_billing::requestRow(waiting, false).validatable);

    // A request without reference gets the fallback reference text and, without a note, an empty
    // subtitle; a validated request is not validatable even for staff.
    row = canteen_billing::requestRow(Json::parse(R"({"status": "validated", "student_name": "Ali"})"), true);
    QCOMPARE(row.title, QStringLiteral("Ali · sans référence"));
    QCOMPARE(row.subtitle, QString());
    QCOMPARE(row.status, QStringLiteral("validated"));
    QVERIFY(!row.validatable);
}

void CanteenBillingRulesTest::payment_data()
{
    QTest::addColumn<Json>("invoice");
    QTest::addColumn<QString>("expected"); // student, fee, amount; "-" for none
    QTest::newRow("all there") << Json::parse(R"({"student_id": 12, "fee_id": 2501, "outstanding": 12500})")
                               << "12 2501 12500";
    // Ids written as floats are read as integers, while a text amount is passed on untouched,
    // grouping blank and comma included.
    QTest::newRow("amount as a text, ids as floats")
        << Json::parse(R"({"student_id": 12.0, "fee_id": 7.0, "outstanding": "12 500,50"})") << "12 7 12 500,50";
    // A text id is refused instead of parsed, and a missing fee id or a null amount gives none.
    QTest::newRow("none") << Json::parse(R"({"student_id": "12", "outstanding": null})") << "- - -";
}

void CanteenBillingRulesTest::payment()
{
    QFETCH(Json, invoice);
    QFETCH(QString, expected);
    const canteen_billing::Payment payment = canteen_billing::paymentFor(invoice);
    // Each absent part prints as "-", so one string compares all three.
    const QString actual = QStringList{payment.studentId ? QString::number(*payment.studentId) : QStringLiteral("-"),
                                       payment.feeId ? QString::number(*payment.feeId) : QStringLiteral("-"),
                                       payment.amount.value_or(QStringLiteral("-"))}
                               .join(QLatin1Char(' '));
    QCOMPARE(actual, expected);
}

void CanteenBillingRulesTest::bodies()
{
    // Generation always names the first day of the month: 31 March 2026 gives 2026-03-01.
    QCOMPARE(dumped(canteen_billing::generateBody(QDate(2026, 3, 31))),
             QStringLiteral(R"({"action":"generate","month":"2026-03-01"})"));
    QCOMPARE(dumped(canteen_billing::generateBody(QDate(2026, 11, 1))),
             QStringLiteral(R"({"action":"generate","month":"2026-11-01"})"));
    // The request id is copied as given, here a text.
    QCOMPARE(dumped(canteen_billing::validateBody(Json{{"id", "r-9"}})),
             QStringLiteral(R"({"action":"validate_request","request_id":"r-9"})"));
    // An empty reference and note are still sent, as empty texts.
    QCOMPARE(dumped(canteen_billing::requestValidationBody(Json{{"id", 31}}, QString(), QString())),
             QStringLiteral(R"({"action":"request_validation","invoice_id":31,"reference":"","note":""})"));
    // Reference and note are sent untrimmed.
    QCOMPARE(dumped(
                 canteen_billing::requestValidationBody(Json{{"id", 31}}, QStringLiteral(" a "), QStringLiteral("b "))),
             QStringLiteral(R"({"action":"request_validation","invoice_id":31,"reference":" a ","note":"b "})"));
}

void CanteenBillingRulesTest::actionKeysTellChangesApart()
{
    using namespace canteen_billing;
    const Json request41{{"id", 41}};
    // Each press of the same change has the same key, whatever was typed with it.
    QCOMPARE(actionKey(validateBody(request41)), requestActionKey(request41));
    // The typed reference and note do not enter the key: a declaration's key is its invoice's key.
    QCOMPARE(actionKey(requestValidationBody(Json{{"id", 31}}, QStringLiteral("MM-1"), QStringLiteral("lundi"))),
             invoiceActionKey(Json{{"id", 31}}));
    // Any two days of the same month give the same generate key.
    QCOMPARE(actionKey(generateBody(QDate(2026, 3, 1))), actionKey(generateBody(QDate(2026, 3, 31))));
    // Different changes never wait for one another.
    const QStringList keys{requestActionKey(request41), requestActionKey(Json{{"id", 42}}),
                           requestActionKey(Json{{"id", "41"}}), invoiceActionKey(Json{{"id", 41}}),
                           actionKey(generateBody(QDate(2026, 3, 1)))};
    // A set drops duplicates, so equal sizes prove that all five keys differ.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}

void CanteenBillingRulesTest::doneMessages_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    const QByteArray generate = R"({"action": "generate", "month": "2026-03-01"})";
    // The count is read from "generated"; a count above one gets the plural text.
    QTest::newRow("two generated") << generate << QByteArray(R"({"generated": 2})")
                                   << "2 factures générées pour le mois.";
    // "created" is read as the count too, and one gets the singular text.
    QTest::newRow("one created") << generate << QByteArray(R"({"created": 1})") << "1 facture générée pour le mois.";
    // Zero gets its own "already billed" message.
    QTest::newRow("none left") << generate << QByteArray(R"({"generated": 0})")
                               << "Aucune nouvelle facture : le mois est déjà facturé.";
    QTest::newRow("no count") << generate << QByteArray(R"({"ok": true})") << "Factures du mois générées.";
    // A count written as text is ignored, giving the same generic text as no count.
    QTest::newRow("count as text") << generate << QByteArray(R"({"generated": "2"})") << "Factures du mois générées.";
    QTest::newRow("declaration") << QByteArray(R"({"action": "request_validation", "invoice_id": 3})")
                                 << QByteArray("{}") << "Demande de validation envoyée à la Cantine.";
    // Validating a request produces an empty message.
    QTest::newRow("validation") << QByteArray(R"({"action": "validate_request", "request_id": 4})") << QByteArray("{}")
                                << "";
}

void CanteenBillingRulesTest::doneMessages()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    QCOMPARE(canteen_billing::doneMessage(Json::parse(body.toStdString()), Json::parse(answer.toStdString())), message);
}

QTEST_MAIN(CanteenBillingRulesTest)
#include "test_canteen_billing_rules.moc"
