// The reading of JSON texts: duplicate member names at every object size, and what is refused.
#include "services/json.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

namespace {

// An object of `count` members "m0".."m<count-1>" whose values are their numbers.
QByteArray objectOf(int count, const QByteArray &extra = {})
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + QByteArray("\"m") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return text + extra + "}";
}

} // namespace

class JsonTest : public QObject {
    Q_OBJECT

private slots:
    void duplicateMembers_data();
    void duplicateMembers();
    void refusedTexts_data();
    void refusedTexts();
    void manyMembersParseInLinearTime();
};

void JsonTest::duplicateMembers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("small object") << QByteArray(R"({"a":1,"b":2,"a":3})") << QByteArray(R"({"a":3,"b":2})");
    QTest::newRow("three times") << QByteArray(R"({"a":1,"a":2,"b":0,"a":3})") << QByteArray(R"({"a":3,"b":0})");
    QTest::newRow("nested") << QByteArray(R"({"o":{"x":1,"x":[1,{"y":1,"y":2}]},"o2":{}})")
                            << QByteArray(R"({"o":{"x":[1,{"y":2}]},"o2":{}})");
    // Past the size where members are found through an index: the index must know every member
    // added before it was built, and every member added after.
    QByteArray large = objectOf(40, R"(,"m3":"late","m35":"later","m0":null)");
    QByteArray expected = objectOf(40);
    expected.replace(R"("m0":0)", R"("m0":null)").replace(R"("m3":3)", R"("m3":"late")");
    expected.replace(R"("m35":35)", R"("m35":"later")");
    QTest::newRow("large object") << large << expected;
    QTest::newRow("at the index threshold") << objectOf(16, R"(,"m15":"x","m16":"y")")
                                            << objectOf(16, R"(,"m16":"y")").replace(R"("m15":15)", R"("m15":"x")");
}

void JsonTest::duplicateMembers()
{
    QFETCH(QByteArray, text);
    const std::optional<Json> parsed = json::parse(text);
    QVERIFY(parsed);
    QTEST(json::dump(*parsed), "expected");
}

void JsonTest::refusedTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("invalid UTF-8 in a string") << QByteArray("{\"a\":\"\xC3\x28\"}");
    QTest::newRow("truncated") << QByteArray(R"({"a":[1,2)");
    QTest::newRow("trailing text") << QByteArray(R"({"a":1} x)");
    QTest::newRow("too deep") << QByteArray(json::kMaxDepth + 1, '[') + QByteArray(json::kMaxDepth + 1, ']');
}

void JsonTest::refusedTexts()
{
    QFETCH(QByteArray, text);
    QVERIFY(!json::parse(text));
}

// A hostile object with a huge number of members must not stall the thread that reads it: with a
// look-up per member through the members themselves, this text takes minutes.
void JsonTest::manyMembersParseInLinearTime()
{
    const QByteArray text = objectOf(200000, R"(,"m199999":"last")");
    QElapsedTimer clock;
    clock.start();
    const std::optional<Json> parsed = json::parse(text);
    QVERIFY(parsed);
    QCOMPARE(parsed->size(), std::size_t(200000));
    QCOMPARE((*parsed)["m199999"], Json("last"));
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed()) + " ms"));
}

QTEST_GUILESS_MAIN(JsonTest)
#include "test_json.moc"
