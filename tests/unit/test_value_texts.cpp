// Amounts and text forms that every list shows, and the QML/JSON conversion both ways.
#include "models/amount_text.h"
#include "models/qml_values.h"
#include "models/record_fields.h"
#include "services/json.h"

#include <QtTest/QtTest>

// Checks two renderings of JSON values: amounts as grouped figures, and the general text form of
// records. It also checks the conversion to QVariant and back.
class ValueTextsTest : public QObject {
    Q_OBJECT

private slots:
    void amounts_data();
    void amounts();
    void textForms_data();
    void textForms();
    void qmlValuesRoundTrip();
};

void ValueTextsTest::amounts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    // Digits are grouped in threes from the right, separated by a blank. A value with a fraction
    // keeps two decimals after a point, and a whole float shows none: 15000.0 gives "15 000".
    QTest::newRow("grouped integer") << QByteArray("1234567") << "1 234 567";
    QTest::newRow("three digits stay") << QByteArray("950") << "950";
    QTest::newRow("decimal keeps two") << QByteArray("1234.5") << "1 234.50";
    // Rounding to two places turns 2500.505 into "2 500.51".
    QTest::newRow("decimal rounded") << QByteArray("2500.505") << "2 500.51";
    QTest::newRow("whole float") << QByteArray("15000.0") << "15 000";
    // The minus sign sits against the first digit and is not grouped: -1234567 gives "-1 234 567".
    QTest::newRow("negative keeps sign on first digit") << QByteArray("-1234567") << "-1 234 567";
    QTest::newRow("negative short") << QByteArray("-950") << "-950";
    // Text that holds a number with a point is formatted like a number. Text with a comma, other
    // text, null, booleans and negative zero all show "0".
    QTest::newRow("text number") << QByteArray("\"15000\"") << "15 000";
    QTest::newRow("text decimal") << QByteArray("\"2500.5\"") << "2 500.50";
    QTest::newRow("text not a number") << QByteArray("\"douze\"") << "0";
    QTest::newRow("text with comma is not a number") << QByteArray("\"12,5\"") << "0";
    QTest::newRow("null") << QByteArray("null") << "0";
    QTest::newRow("boolean") << QByteArray("true") << "0";
    QTest::newRow("negative zero") << QByteArray("-0.0") << "0";
    QTest::newRow("six digits") << QByteArray("100000") << "100 000";
}

void ValueTextsTest::amounts()
{
    QFETCH(QByteArray, json);
    // Every row holds valid JSON, so the parsed value is dereferenced directly.
    QTEST(amountText(*json::parse(json)), "text");
}

void ValueTextsTest::textForms_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    // Text keeps its trailing blank and appears without quotes.
    QTest::newRow("text") << QByteArray("\"Awa \"") << "Awa ";
    QTest::newRow("integer") << QByteArray("5") << "5";
    // Unlike amountText, the text form keeps a whole float's ".0", so 5.0 shows as "5.0".
    QTest::newRow("float keeps its kind") << QByteArray("5.0") << "5.0";
    QTest::newRow("boolean") << QByteArray("false") << "false";
    QTest::newRow("null") << QByteArray("null") << "null";
    // Lists and objects use brackets, with unquoted strings and keys. Object members stay in their
    // source order.
    QTest::newRow("list") << QByteArray("[1, \"a\", null]") << "[1, a, null]";
    QTest::newRow("object keeps member order")
        << QByteArray(R"({"z": 1, "a": {"y": [2, 3], "b": true}})") << "{z: 1, a: {y: [2, 3], b: true}}";
    QTest::newRow("empty object") << QByteArray("{}") << "{}";
}

void ValueTextsTest::textForms()
{
    QFETCH(QByteArray, json);
    QTEST(record_fields::textForm(*json::parse(json)), "text");
}

void ValueTextsTest::qmlValuesRoundTrip()
{
    const Json record = *json::parse(R"({"id": 12, "score": 12.5, "whole": 15.0, "name": "Kone",
                                         "read": false, "tags": ["a", 2], "none": null, "nested": {"x": 1}})");
    // The record goes to QVariant and back, and each member is then checked for its value and its
    // JSON kind.
    const Json back = qmlvalues::toJson(qmlvalues::fromJson(record));
    QCOMPARE(back["id"], Json(12));
    // An integer must come back as an integer, and a whole float like 15.0 must stay a float.
    QVERIFY(back["id"].is_number_integer());
    QCOMPARE(back["score"].get<double>(), 12.5);
    QVERIFY(back["whole"].is_number_float());
    QCOMPARE(back["name"], Json("Kone"));
    QCOMPARE(back["read"], Json(false));
    QCOMPARE(back["tags"], *json::parse(R"(["a", 2])"));
    QVERIFY(back["none"].is_null());
    QCOMPARE(back["nested"]["x"], Json(1));
    // An invalid QVariant converts to JSON null.
    QVERIFY(qmlvalues::toJson(QVariant()).is_null());
}

// Only a core application is needed here, since nothing is shown.
QTEST_GUILESS_MAIN(ValueTextsTest)
#include "test_value_texts.moc"
