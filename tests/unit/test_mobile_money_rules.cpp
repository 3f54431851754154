// The mobile-money page's rules: the grouped money text, the form's field rules, which failed sends
// may have reached the operator, the preselection after a load, the words that end a watch and the
// request cards.
#include "screens/mobile_money_payment_screen/mobile_money_rules.h"
#include "services/api_exception.h"

#include <QtTest/QtTest>

using namespace mobilemoney;

namespace {

// Only the id matters for preselection; the last name just fills the summary.
StudentSummary pupil(qint64 id)
{
    StudentSummary value;
    value.id = id;
    value.lastName = QStringLiteral("Kone");
    return value;
}

// Parses the text and builds the transaction through fromJson, as a listed request would be.
MobileMoneyTransaction transaction(const char *json)
{
    return MobileMoneyTransaction::fromJson(Json::parse(json));
}

} // namespace

class MobileMoneyRulesTest : public QObject {
    Q_OBJECT

private slots:
    void moneyText_data();
    void moneyText();
    void amountRule_data();
    void amountRule();
    void unknownOutcome_data();
    void unknownOutcome();
    void phoneRule_data();
    void phoneRule();
    void feeLabels();
    void preselection();
    void settledAndSentMessages_data();
    void settledAndSentMessages();
    void upsertMovesTheRequestToTheTop();
    void listedRequestMayAnswerASend_data();
    void listedRequestMayAnswerASend();
    void cards_data();
    void cards();
};

void MobileMoneyRulesTest::moneyText_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    // Thousands are grouped with a blank; a fractional part is shown with two digits and a whole
    // one dropped ("2500.5" becomes "2 500.50", "15000.0" becomes "15 000"). Numeric text is read
    // as a number, while other text and null give "0".
    QTest::newRow("15000") << QByteArray("15000") << "15 000";
    QTest::newRow("1234567") << QByteArray("1234567") << "1 234 567";
    QTest::newRow("2500.5") << QByteArray("2500.5") << "2 500.50";
    QTest::newRow("999") << QByteArray("999") << "999";
    QTest::newRow("whole float") << QByteArray("15000.0") << "15 000";
    QTest::newRow("numeric text") << QByteArray(R"("7500.25")") << "7 500.25";
    QTest::newRow("no number") << QByteArray(R"("beaucoup")") << "0";
    QTest::newRow("null") << QByteArray("null") << "0";
}

void MobileMoneyRulesTest::moneyText()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QCOMPARE(money(Json::parse(value.toStdString())), expected);
}

void MobileMoneyRulesTest::amountRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent"); // empty: refused with the field message
    // The amount is trimmed, a comma becomes the decimal point, and grouping blanks are removed;
    // zero, a lone comma, several points, a comma with a point, and letters are all refused.
    QTest::newRow("whole") << "15000"
                           << "15000";
    QTest::newRow("comma") << "1,5"
                           << "1.5";
    QTest::newRow("point") << "2.25"
                           << "2.25";
    QTest::newRow("blanks around") << " 300 "
                                   << "300";
    QTest::newRow("grouped by the billing screen") << "12 500"
                                                   << "12500";
    // A non-breaking space between groups is removed like a plain blank, and the decimals stay as
    // typed: "1 250,50" is sent as "1250.50".
    QTest::newRow("grouped with decimals") << QStringLiteral("1\u00A0250,50") << "1250.50";
    QTest::newRow("zero") << "0"
                          << "";
    QTest::newRow("zero with decimals") << "0,00"
                                        << "";
    QTest::newRow("lone comma") << ","
                                << "";
    QTest::newRow("two points") << "1.2.3"
                                << "";
    QTest::newRow("comma and point") << "1,000.50"
                                     << "";
    // The blank before the comma separates no digit groups, so the text is refused.
    QTest::newRow("blank that separates nothing") << "12 ,5"
                                                  << "";
    QTest::newRow("letters") << "12 500 FCFA"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void MobileMoneyRulesTest::amountRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    // An empty expected value means the typed text must be refused with the field message;
    // otherwise there must be no error, and sentAmount must give the normalised text.
    if (sent.isEmpty()) {
        QCOMPARE(amountError(typed), QStringLiteral("Saisissez un montant valide."));
        return;
    }
    QCOMPARE(amountError(typed), QString());
    QCOMPARE(sentAmount(typed), std::optional<QString>(sent));
}

void MobileMoneyRulesTest::unknownOutcome_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("status"); // 0: no answer
    QTest::addColumn<bool>("unknown");
    // A failure with no status, with a 5xx status, or an unreadable reply even at 200 counts as
    // unknown; 401, 409 and 422 answers do not.
    QTest::newRow("no answer") << "network_error" << 0 << true;
    QTest::newRow("server error") << "api_error" << 500 << true;
    QTest::newRow("bad gateway") << "provider_error" << 502 << true;
    QTest::newRow("unreadable success") << "invalid_response" << 200 << true;
    QTest::newRow("refused number") << "invalid_phone" << 422 << false;
    QTest::newRow("conflict") << "conflict" << 409 << false;
    QTest::newRow("signed out") << "authentication_required" << 401 << false;
}

void MobileMoneyRulesTest::unknownOutcome()
{
    QFETCH(QString, code);
    QFETCH(int, status);
    QFETCH(bool, unknown);
    // A status of 0 in the data becomes no status at all, which stands for no answer.
    const ApiException failure(code, QStringLiteral("Échec."), status ? std::optional<int>(status) : std::nullopt);
    QCOMPARE(outcomeUnknown(failure), unknown);
}

void MobileMoneyRulesTest::phoneRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    // The count covers every digit, the prefix's 229 included, and ignores blanks: from 8 to 15
    // digits pass, so "+22901234" (eight) passes and "+2290123" (seven) fails.
    QTest::newRow("prefix alone") << "+229" << false;
    QTest::newRow("eight digits") << "+22901234" << true;
    QTest::newRow("seven digits") << "+2290123" << false;
    QTest::newRow("fifteen digits with blanks") << "+229 01 23 45 67 89 01" << true;
    QTest::newRow("sixteen digits") << "+2290123456789012" << false;
}

void MobileMoneyRulesTest::phoneRule()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QCOMPARE(phoneError(typed).isEmpty(), valid);
    if (!valid)
        QCOMPARE(phoneError(typed), QStringLiteral("Saisissez un numéro international valide."));
}

void MobileMoneyRulesTest::feeLabels()
{
    // The fee type, or "Frais" when there is none, is followed by the grouped amount and FCFA.
    QCOMPARE(feeLabel(Json::parse(R"({"id": 3, "type": "Scolarité", "amount": 15000})")),
             QStringLiteral("Scolarité · 15 000 FCFA"));
    QCOMPARE(feeLabel(Json::parse(R"({"id": 4, "amount": "2500.5"})")), QStringLiteral("Frais · 2 500.50 FCFA"));
    // A whole-valued float id is accepted; text is not.
    QCOMPARE(feeId(Json::parse(R"({"id": 9.0})")), std::optional<qint64>(9));
    QCOMPARE(feeId(Json::parse(R"({"id": "9"})")), std::nullopt);
    // amountTyped keeps only digits, commas and points, without judging their order.
    QCOMPARE(amountTyped(QStringLiteral("1a 2,5.x")), QStringLiteral("12,5."));
}

void MobileMoneyRulesTest::preselection()
{
    const QList<StudentSummary> students{pupil(11), pupil(12)};
    // The wanted pupil is chosen when listed; otherwise the first one is, and an empty list gives
    // none.
    QCOMPARE(preselectedStudent(students, 12), std::optional<qint64>(12));
    QCOMPARE(preselectedStudent(students, 500), std::optional<qint64>(11));
    QCOMPARE(preselectedStudent(students, std::nullopt), std::optional<qint64>(11));
    QCOMPARE(preselectedStudent({}, 12), std::nullopt);

    const QList<Json> fees{Json::parse(R"({"id": 3})"), Json::parse(R"({"id": 4})")};
    QCOMPARE(preselectedFee(fees, 4), std::optional<qint64>(4));
    QCOMPARE(preselectedFee(fees, 99), std::optional<qint64>(3));
    QCOMPARE(preselectedFee({}, 4), std::nullopt);
    // The only fee has no id, so there is nothing to preselect even from a one-entry list.
    QCOMPARE(preselectedFee({Json::parse(R"({"type": "Cantine"})")}, std::nullopt), std::nullopt);
}

void MobileMoneyRulesTest::settledAndSentMessages_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("settled");
    QTest::addColumn<QString>("sent");
    // The settled message quotes the receipt number or falls back to "Reçu généré."; a failure
    // quotes its reason unless it is blank.
    QTest::newRow("successful with receipt")
        << QByteArray(R"({"status": "successful", "payment": {"receipt_number": "R-17"}})")
        << "Paiement confirmé. Reçu R-17."
        << "Paiement confirmé";
    QTest::newRow("successful without receipt")
        << QByteArray(R"({"status": "successful", "payment": {}})") << "Paiement confirmé. Reçu généré."
        << "Paiement confirmé";
    QTest::newRow("failed with reason") << QByteArray(R"({"status": "failed", "failure_reason": "Solde insuffisant."})")
                                        << "Solde insuffisant."
                                        << "Paiement échoué";
    QTest::newRow("failed without reason") << QByteArray(R"({"status": "failed"})") << "La demande MTN a échoué."
                                           << "Paiement échoué";
    QTest::newRow("failed with blank reason")
        << QByteArray(R"({"status": "failed", "failure_reason": " "})") << "La demande MTN a échoué."
        << "Paiement échoué";
    // A final status that is neither success nor failure is given back as is in the sent message,
    // while the settled message falls back to the generic MTN failure.
    QTest::newRow("other final status") << QByteArray(R"({"status": "expired"})") << "La demande MTN a échoué."
                                        << "expired";
    QTest::newRow("pending") << QByteArray(R"({"status": "pending"})") << "La demande MTN a échoué."
                             << "Demande envoyée. Validez-la sur le téléphone MTN.";
}

void MobileMoneyRulesTest::settledAndSentMessages()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, settled);
    QFETCH(QString, sent);
    const MobileMoneyTransaction value = transaction(json.constData());
    // Pending rows are never passed to settledMessage, so their settled column is not checked.
    if (!value.isPending())
        QCOMPARE(settledMessage(value), settled);
    QCOMPARE(sentMessage(value), sent);
}

void MobileMoneyRulesTest::upsertMovesTheRequestToTheTop()
{
    // The request with the same reference id is replaced by the new one and moved to the front,
    // and the others keep their order; an unknown reference is added at the front.
    const QList<MobileMoneyTransaction> list{transaction(R"({"reference_id": "a", "status": "pending"})"),
                                             transaction(R"({"reference_id": "b", "status": "pending"})"),
                                             transaction(R"({"reference_id": "c", "status": "failed"})")};
    const QList<MobileMoneyTransaction> moved =
        upserted(list, transaction(R"({"reference_id": "b", "status": "successful"})"));
    QCOMPARE(moved.size(), 3);
    QCOMPARE(moved[0].referenceId, QStringLiteral("b"));
    QCOMPARE(moved[0].status, QStringLiteral("successful"));
    QCOMPARE(moved[1].referenceId, QStringLiteral("a"));
    QCOMPARE(moved[2].referenceId, QStringLiteral("c"));
    const QList<MobileMoneyTransaction> added = upserted(list, transaction(R"({"reference_id": "d"})"));
    QCOMPARE(added.size(), 4);
    QCOMPARE(added[0].referenceId, QStringLiteral("d"));
    // The phone and amount are trimmed, and the amount is shown as typed, comma included.
    QCOMPARE(confirmationText(QStringLiteral(" +22901234567 "), QStringLiteral("1,5 ")),
             QStringLiteral(
                 "MTN demandera au titulaire du +22901234567 de valider un paiement de 1,5 FCFA. Continuer ?"));
}

void MobileMoneyRulesTest::cards_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("expected"); // kind, title, pupil and fee, status, action
    // A submission_unknown request shows as waiting with a check action; the title is the grouped
    // amount and its currency.
    QTest::newRow("waiting") << QByteArray(R"({"reference_id": "r1", "status": "submission_unknown", "amount": 15000,
        "currency": "XOF", "student": {"name": "Awa Kone"}, "fee": {"type": "Scolarité"}})")
                             << QStringList{"waiting", "15 000 XOF", "Awa Kone · Scolarité",
                                            "Vérification MTN en cours", "check"};
    // A pupil without a name is shown by its matricule; with no fee type "Frais scolaire" is used,
    // and a receipt number adds it to the status and offers the receipt action.
    QTest::newRow("confirmed with receipt")
        << QByteArray(R"({"reference_id": "r2", "status": "successful", "amount": "2500.5", "currency": "XOF",
        "student": {"matricule": "M-4"}, "payment": {"receipt_number": "R-9"}})")
        << QStringList{"successful", "2 500.50 XOF", "M-4 · Frais scolaire", "Paiement confirmé · Reçu R-9", "receipt"};
    // With no currency XOF is shown, and with no pupil "Élève"; without a receipt number there is
    // no action.
    QTest::newRow("confirmed without receipt")
        << QByteArray(R"({"reference_id": "r3", "status": "successful", "amount": 100, "payment": {}})")
        << QStringList{"successful", "100 XOF", "Élève · Frais scolaire", "Paiement confirmé", ""};
    QTest::newRow("failed") << QByteArray(R"({"reference_id": "r4", "status": "failed", "amount": 0})")
                            << QStringList{"failed", "0 XOF", "Élève · Frais scolaire", "Paiement échoué", ""};
}

void MobileMoneyRulesTest::cards()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, expected);
    const Card card = cardOf(transaction(json.constData()));
    QCOMPARE((QStringList{card.kind, card.title, card.studentAndFee, card.status, card.action}), expected);
}

void MobileMoneyRulesTest::listedRequestMayAnswerASend_data()
{
    QTest::addColumn<QByteArray>("listed");
    QTest::addColumn<bool>("answers");
    // Sent: pupil 11, fee 3, amount "1.5".
    QTest::newRow("same request") << QByteArray(R"({"student": {"id": 11}, "fee": {"id": 3}, "amount": "1.50"})")
                                  << true;
    // Amounts are compared as numbers, so "1.50" and 1.5 both match the "1.5" that was sent; a
    // request naming no pupil or fee may still answer it.
    QTest::newRow("amount as a number") << QByteArray(R"({"student": {"id": 11}, "fee": {"id": 3}, "amount": 1.5})")
                                        << true;
    QTest::newRow("names no pupil or fee") << QByteArray(R"({"amount": "1.5"})") << true;
    QTest::newRow("another pupil") << QByteArray(R"({"student": {"id": 12}, "fee": {"id": 3}, "amount": "1.5"})")
                                   << false;
    QTest::newRow("another fee") << QByteArray(R"({"student": {"id": 11}, "fee": {"id": 4}, "amount": "1.5"})")
                                 << false;
    QTest::newRow("another amount") << QByteArray(R"({"student": {"id": 11}, "fee": {"id": 3}, "amount": "15"})")
                                    << false;
}

void MobileMoneyRulesTest::listedRequestMayAnswerASend()
{
    QFETCH(QByteArray, listed);
    QFETCH(bool, answers);
    // The listed requests carry no phone, so the number plays no part in these cases.
    const mobilemoney::PaymentRequest sent{11, 3, QStringLiteral("1.5"), QStringLiteral("+22901234567")};
    const MobileMoneyTransaction transaction = MobileMoneyTransaction::fromJson(Json::parse(listed.toStdString()));
    QCOMPARE(mobilemoney::mayAnswer(transaction, sent), answers);
}

// Unlike the other tests, this one runs under the full application that QTEST_MAIN creates.
QTEST_MAIN(MobileMoneyRulesTest)
#include "test_mobile_money_rules.moc"
