// The compose dialogs' rules (recipients, send rules, result maps, channel order) and the cash
// summary card's texts.
#include "screens/module_list/compose_rules.h"
#include "screens/module_list/message_dialog_state.h"
#include "screens/module_list/notification_dialog_state.h"

#include <QtTest/QtTest>

// QTest columns and QFETCH store their values through QMetaType, so std::optional<qint64> must be
// declared as a metatype before the data slots below can use it as a column type.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Builds the expected side of a QCOMPARE from a JSON literal. The equality check then compares
// parsed structures, not strings, so spacing and key order in the literal do not matter.
Json parsed(const char *text)
{
    // The dereference assumes the parse produced a value, so every literal passed in here must be
    // valid JSON.
    return *json::parse(QByteArray(text));
}

} // namespace

// Each `_data` slot adds named columns and rows, and QTest runs the matching slot once per row.
// That slot reads the row's values back with QFETCH under the same column names and types.
class ComposeRulesTest : public QObject {
    Q_OBJECT

private slots:
    void recipientsKeptToMaps_data();
    void recipientsKeptToMaps();
    void recipientIdFromView_data();
    void recipientIdFromView();
    void messageSendRule_data();
    void messageSendRule();
    void messageResultTrimmed();
    void broadcastSendRule_data();
    void broadcastSendRule();
    void channelOrder_data();
    void channelOrder();
    void dialogStatesFollowTheirFields();
    void cashSummaryTexts_data();
    void cashSummaryTexts();
};

// Only object entries of "recipients" survive, in their original order: the number, the string,
// null and the empty list between the two maps are dropped. A missing key, a "recipients" value
// that is not a list, or an answer that is not an object all give an empty result.
void ComposeRulesTest::recipientsKeptToMaps_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("maps only") << QByteArray(R"({"recipients": [{"id": 1}, 5, "x", null, [], {"id": 2}]})")
                               << QList<qint64>{1, 2};
    QTest::newRow("absent") << QByteArray(R"({"fees": []})") << QList<qint64>{};
    QTest::newRow("not a list") << QByteArray(R"({"recipients": {"id": 1}})") << QList<qint64>{};
    QTest::newRow("answer not an object") << QByteArray(R"([{"id": 1}])") << QList<qint64>{};
}

// A kept entry with no "id" would appear as -1 rather than vanish. This keeps the count of kept
// entries visible in the comparison.
void ComposeRulesTest::recipientsKeptToMaps()
{
    QFETCH(QByteArray, reference);
    QFETCH(QList<qint64>, ids);
    QList<qint64> got;
    for (const Json &recipient : compose::recipientsFrom(*json::parse(reference)))
        got.append(recipient.value("id", qint64(-1)));
    QCOMPARE(got, ids);
}

// Whole numbers arrive either as a double such as 12.0 or as an integer, and both give 12. Null,
// an invalid QVariant, a fraction such as 12.5 and numeric text such as "12" all give no id. The
// row 0.0 → 0 shows that zero counts as a real id and is not read as empty.
void ComposeRulesTest::recipientIdFromView_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<std::optional<qint64>>("id");
    QTest::newRow("js number") << QVariant(12.0) << std::optional<qint64>(12);
    QTest::newRow("integer") << QVariant(qint64(12)) << std::optional<qint64>(12);
    QTest::newRow("null") << QVariant::fromValue(nullptr) << std::optional<qint64>();
    QTest::newRow("undefined") << QVariant() << std::optional<qint64>();
    QTest::newRow("fraction") << QVariant(12.5) << std::optional<qint64>();
    QTest::newRow("text") << QVariant(QStringLiteral("12")) << std::optional<qint64>();
    QTest::newRow("zero is an id") << QVariant(0.0) << std::optional<qint64>(0);
}

void ComposeRulesTest::recipientIdFromView()
{
    QFETCH(QVariant, value);
    QFETCH(std::optional<qint64>, id);
    QCOMPARE(compose::recipientIdFrom(value), id);
}

// Sending needs both a recipient and content that is not blank once whitespace is removed. Spaces,
// a newline and a tab alone count as blank, just like the empty string.
void ComposeRulesTest::messageSendRule_data()
{
    QTest::addColumn<std::optional<qint64>>("recipient");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("recipient and text") << std::optional<qint64>(3) << "Bonjour" << true;
    QTest::newRow("no recipient") << std::optional<qint64>() << "Bonjour" << false;
    QTest::newRow("spaces only") << std::optional<qint64>(3) << " \n\t " << false;
    QTest::newRow("empty") << std::optional<qint64>(3) << "" << false;
}

void ComposeRulesTest::messageSendRule()
{
    QFETCH(std::optional<qint64>, recipient);
    QFETCH(QString, content);
    QFETCH(bool, enabled);
    QCOMPARE(compose::canSendMessage(recipient, content), enabled);
}

// Both result builders trim every text field. A blank subject becomes "" and is kept as a key, not
// dropped. The channel list passes through in the order given, here internal then sms.
void ComposeRulesTest::messageResultTrimmed()
{
    QCOMPARE(compose::messageResult(3, QStringLiteral("  "), QStringLiteral(" Bonjour\n")),
             parsed(R"({"recipient_id": 3, "subject": "", "content": "Bonjour"})"));
    QCOMPARE(compose::broadcastResult(3, QStringLiteral(" Sortie "), QStringLiteral(" Demain "), {"internal", "sms"}),
             parsed(R"({"recipient_id": 3, "title": "Sortie", "message": "Demain", "channels": ["internal", "sms"]})"));
}

// A broadcast needs all three of a recipient, a non-blank title and a non-blank message. Each row
// leaves out exactly one of them and expects the send to be disabled.
void ComposeRulesTest::broadcastSendRule_data()
{
    QTest::addColumn<std::optional<qint64>>("recipient");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("all set") << std::optional<qint64>(3) << "Sortie"
                             << "Demain" << true;
    QTest::newRow("blank title") << std::optional<qint64>(3) << "  "
                                 << "Demain" << false;
    QTest::newRow("blank message") << std::optional<qint64>(3) << "Sortie"
                                   << " " << false;
    QTest::newRow("no recipient") << std::optional<qint64>() << "Sortie"
                                  << "Demain" << false;
}

void ComposeRulesTest::broadcastSendRule()
{
    QFETCH(std::optional<qint64>, recipient);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, enabled);
    QCOMPARE(compose::canBroadcast(recipient, title, message), enabled);
}

void ComposeRulesTest::channelOrder_data()
{
    // Each step: "+channel" checks, "-channel" unchecks.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("channels");
    // A fresh set already holds internal and push, in that order.
    QTest::newRow("untouched") << QStringList{} << QStringList{"internal", "push"};
    // A newly checked channel is appended at the end. Unchecking push and checking email then push
    // gives internal, email, push, not a fixed catalogue order.
    QTest::newRow("push off, sms on") << QStringList{"-push", "+sms"} << QStringList{"internal", "sms"};
    QTest::newRow("everything off") << QStringList{"-push"} << QStringList{"internal"};
    QTest::newRow("push off and on again") << QStringList{"-push", "+push"} << QStringList{"internal", "push"};
    QTest::newRow("email then push") << QStringList{"-push", "+email", "+push"}
                                     << QStringList{"internal", "email", "push"};
    // Checking a channel that is already present does not add it twice.
    QTest::newRow("checked twice") << QStringList{"+sms", "+sms"} << QStringList{"internal", "push", "sms"};
    // Internal stays in the set even when unchecked, and an unknown name such as fax is ignored.
    QTest::newRow("internal cannot go") << QStringList{"-internal"} << QStringList{"internal", "push"};
    QTest::newRow("unknown channel") << QStringList{"+fax"} << QStringList{"internal", "push"};
    QTest::newRow("all four") << QStringList{"+whatsapp", "+email", "+sms"}
                              << QStringList{"internal", "push", "whatsapp", "email", "sms"};
}

// The set starts from its defaults and replays the steps in order. The order of the steps decides
// the order of the resulting list.
void ComposeRulesTest::channelOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, channels);
    compose::ChannelSet set;
    for (const QString &step : steps)
        set.setChecked(step.mid(1), step.startsWith(QLatin1Char('+')));
    QCOMPARE(set.channels(), channels);
}

// The spy is attached before the first setter, so each of the three setters below accounts for one
// changed emission. A state that cannot send returns a null result.
void ComposeRulesTest::dialogStatesFollowTheirFields()
{
    MessageDialogState message;
    QSignalSpy messageChanged(&message, &MessageDialogState::changed);
    message.setSubject(QStringLiteral("Réunion"));
    QVERIFY(!message.canSend()); // a subject alone never enables "Envoyer"
    QVERIFY(message.result().isNull());
    message.setRecipientId(4.0);
    message.setContent(QStringLiteral(" Demain "));
    QVERIFY(message.canSend());
    // Three setters gave three emissions: setSubject, setRecipientId and setContent each emit
    // changed exactly once.
    QCOMPARE(messageChanged.count(), 3);
    // The double 4.0 comes back as the integer 4, the content is trimmed, and the subject is kept
    // as set.
    QCOMPARE(message.result().toMap(),
             (QVariantMap{{"recipient_id", 4}, {"subject", QStringLiteral("Réunion")}, {"content", "Demain"}}));
    message.setRecipientId(QVariant::fromValue(nullptr)); // the field emptied
    QVERIFY(!message.canSend());

    // Recipient, title and message are set before the spy exists, so only the channel toggles
    // below are counted.
    NotificationDialogState broadcast;
    broadcast.setRecipientId(4.0);
    broadcast.setTitle(QStringLiteral("Sortie"));
    broadcast.setMessage(QStringLiteral("Demain"));
    QSignalSpy broadcastChanged(&broadcast, &NotificationDialogState::changed);
    broadcast.setChannelChecked(QStringLiteral("push"), false);
    broadcast.setChannelChecked(QStringLiteral("push"), false); // already off: nothing changes
    broadcast.setChannelChecked(QStringLiteral("sms"), true);
    // Two emissions out of three calls: push off, then sms on. The repeated uncheck of push emits
    // nothing.
    QCOMPARE(broadcastChanged.count(), 2);
    QCOMPARE(broadcast.result().toMap().value("channels").toStringList(), (QStringList{"internal", "sms"}));
}

// Amounts may be numbers or numeric strings. They are grouped by thousands with spaces and shown
// with two decimals only when fractional, so "2500.5" gives "2 500.50". A missing or non-numeric
// amount shows as 0. The currency falls back to FCFA when absent or not a string. A period appears
// only when "period" is an object, as "Du <start> au <end>": a missing or null end becomes empty
// text and a number becomes its digits.
void ComposeRulesTest::cashSummaryTexts_data()
{
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expenses");
    QTest::addColumn<QString>("balance");
    // This marker stands for "no period text" so that one QString column can cover both present
    // and absent periods.
    const QString none = QStringLiteral("<none>");
    QTest::newRow("default currency, no period")
        << QByteArray(R"({"income": 12500, "expenses": "2500.5", "balance": 10000})") << none << "12 500 FCFA"
        << "2 500.50 FCFA"
        << "10 000 FCFA";
    QTest::newRow("server currency and period")
        << QByteArray(R"({"currency": "XOF", "period": {"start": "2024-01-01", "end": "2024-01-31"},
                          "income": 1000, "expenses": 0, "balance": -250})")
        << "Du 2024-01-01 au 2024-01-31"
        << "1 000 XOF"
        << "0 XOF"
        << "-250 XOF";
    QTest::newRow("missing amounts and period ends")
        << QByteArray(R"({"period": {"start": "janvier"}, "income": "beaucoup"})") << "Du janvier au "
        << "0 FCFA"
        << "0 FCFA"
        << "0 FCFA";
    QTest::newRow("currency not a text") << QByteArray(R"({"currency": 5, "balance": 1})") << none << "0 FCFA"
                                         << "0 FCFA"
                                         << "1 FCFA";
    QTest::newRow("period not a map") << QByteArray(R"({"period": "janvier"})") << none << "0 FCFA"
                                      << "0 FCFA"
                                      << "0 FCFA";
    QTest::newRow("period with numbers and null")
        << QByteArray(R"({"period": {"start": 2024, "end": null}})") << "Du 2024 au "
        << "0 FCFA"
        << "0 FCFA"
        << "0 FCFA";
}

// Each row parses its summary literal, which must be valid JSON given the dereference, and then
// checks all four texts of the card.
void ComposeRulesTest::cashSummaryTexts()
{
    QFETCH(QByteArray, summary);
    QFETCH(QString, period);
    QFETCH(QString, income);
    QFETCH(QString, expenses);
    QFETCH(QString, balance);
    const compose::CashSummaryTexts texts = compose::cashSummaryTexts(*json::parse(summary));
    // An absent period is replaced by the same marker the data rows use, so the comparison works
    // for both cases.
    QCOMPARE(texts.period.value_or(QStringLiteral("<none>")), period);
    QCOMPARE(texts.income, income);
    QCOMPARE(texts.expenses, expenses);
    QCOMPARE(texts.balance, balance);
}

QTEST_GUILESS_MAIN(ComposeRulesTest)
#include "test_compose_rules.moc"
