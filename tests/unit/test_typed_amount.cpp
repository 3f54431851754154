// Typed amounts: thousands blanks, the decimal comma, and what is refused rather than guessed.
#include "models/typed_amount.h"

#include <QtTest/QtTest>

// Each row is read by both plainText() and value(). An empty plain column means both readers must
// refuse it.
class TypedAmountTest : public QObject {
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
};

void TypedAmountTest::readings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("plain"); // empty: refused
    QTest::addColumn<double>("value");

    // The plain form drops the group blanks and uses a point for decimals; for example, "2 500,50"
    // gives "2500.50" and 2500.5.
    QTest::newRow("whole") << "1500"
                           << "1500" << 1500.0;
    QTest::newRow("space between groups") << "1 500"
                                          << "1500" << 1500.0;
    QTest::newRow("grouped from an invoice") << "12 500"
                                             << "12500" << 12500.0;
    // No-break and narrow no-break spaces count as group blanks, just like an ordinary space.
    QTest::newRow("no-break space") << QStringLiteral("1\u00A0234\u00A0567") << "1234567" << 1234567.0;
    QTest::newRow("narrow no-break space") << QStringLiteral("25\u202F000") << "25000" << 25000.0;
    QTest::newRow("decimal comma") << "1,5"
                                   << "1.5" << 1.5;
    QTest::newRow("decimal point") << "2500.50"
                                   << "2500.50" << 2500.5;
    QTest::newRow("grouped with decimals") << "2 500,50"
                                           << "2500.50" << 2500.5;
    // Blanks around the number, including no-break ones, are trimmed rather than refused.
    QTest::newRow("blanks around") << QStringLiteral(" \u00A0750 ") << "750" << 750.0;
    // A missing whole part reads as zero, so ",5" becomes "0.5".
    QTest::newRow("leading separator") << ",5"
                                       << "0.5" << 0.5;
    QTest::newRow("zero is read (callers refuse it)") << "0"
                                                      << "0" << 0.0;

    QTest::newRow("empty") << ""
                           << "" << 0.0;
    QTest::newRow("blank only") << "   "
                                << "" << 0.0;
    QTest::newRow("lone comma") << ","
                                << "" << 0.0;
    // A separator needs digits after it, but none before it.
    QTest::newRow("unfinished decimals") << "15,"
                                         << "" << 0.0;
    // Only one separator, comma or point, is allowed, so a mix of both is refused instead of being
    // guessed.
    QTest::newRow("two separators") << "1,000.50"
                                    << "" << 0.0;
    QTest::newRow("three parts") << "1.2.3"
                                 << "" << 0.0;
    QTest::newRow("blank before the comma") << "1 ,5"
                                            << "" << 0.0;
    QTest::newRow("blank in the decimals") << "1,5 0"
                                           << "" << 0.0;
    // Exactly one blank may stand between digit groups. A tab never counts as a group blank.
    QTest::newRow("two blanks") << "1  500"
                                << "" << 0.0;
    // Currency text, signs and exponents are all refused.
    QTest::newRow("letters") << "15 FCFA"
                             << "" << 0.0;
    QTest::newRow("negative") << "-500"
                              << "" << 0.0;
    QTest::newRow("exponent") << "1e3"
                              << "" << 0.0;
    QTest::newRow("tab is not a group blank") << "1\t500"
                                              << "" << 0.0;
}

void TypedAmountTest::readings()
{
    QFETCH(QString, typed);
    QFETCH(QString, plain);
    QFETCH(double, value);

    // Both readers get the same text, so their acceptance and their results are checked together
    // row by row.
    const std::optional<QString> readPlain = typed_amount::plainText(typed);
    const std::optional<double> readValue = typed_amount::value(typed);
    if (plain.isEmpty()) {
        // On failure, the message shows the plain text that was read where a refusal was expected.
        QVERIFY2(!readPlain, qPrintable(readPlain.value_or(QString())));
        QVERIFY(!readValue);
        return;
    }
    QVERIFY(readPlain);
    QCOMPARE(*readPlain, plain);
    QVERIFY(readValue);
    QCOMPARE(*readValue, value);
}

// The readers are plain functions, so no application object is needed.
QTEST_APPLESS_MAIN(TypedAmountTest)
#include "test_typed_amount.moc"
