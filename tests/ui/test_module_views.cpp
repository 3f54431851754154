// The record card, the wide record table and the module grid as real views.
#include "models/module_catalogue.h"
#include "screens/module_list/module_record_model.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "widgets/navigation/navigation.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

#include <algorithm>

namespace {

// A list of cards, as the narrow record list lays them out. The roles fill the card's own
// properties ("required title"): a delegate that declared them anew would shadow them.
const QByteArray kCardList = R"(
Item {
    id: root
    anchors.fill: parent
    property ModuleRecordModel records
    property int tapped: -1
    ListView {
        anchors.fill: parent
        spacing: 10
        model: root.records
        delegate: ModuleRecordCard {
            required property int index
            required title
            required details
            required value
            required hasValue
            required unread
            width: ListView.view.width
            iconName: root.records.iconName
            iconStyle: root.records.iconStyle
            onTapped: root.tapped = index
        }
    }
}
)";

// The wide table: the heading row in the list's header and one row per record as its delegate.
const QByteArray kTable = R"(
Item {
    id: root
    anchors.fill: parent
    property ModuleRecordModel records
    property int tapped: -1
    ListView {
        objectName: "tableList"
        anchors.fill: parent
        contentWidth: Math.max(width, 760)
        flickableDirection: Flickable.AutoFlickDirection
        model: root.records
        header: DesktopModuleTableHeader { width: Math.max(ListView.view.width, 760) }
        delegate: DesktopModuleTableRow {
            required property int index
            required title
            required tableDetails
            required value
            required hasValue
            width: Math.max(ListView.view.width, 760)
            last: index === ListView.view.count - 1
            onTapped: root.tapped = index
        }
    }
}
)";

// Collects every object the harness finds under `name` that is a QQuickItem and drops any that is
// not. It sorts them by local y so that index 0 is the topmost row. This holds because all
// delegates share the list's content item; equal y values come back in no set order.
QList<QQuickItem *> itemsNamed(const QmlHarness &harness, const QString &name)
{
    QList<QQuickItem *> items;
    for (QObject *object : harness.findAll(name)) {
        if (auto *item = qobject_cast<QQuickItem *>(object))
            items.append(item);
    }
    std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    return items;
}

// Searches all descendants for the object name and returns the child's text. It returns
// "<missing>" when there is no such child, so a comparison fails with a readable value instead of
// dereferencing null.
QString childText(QQuickItem *item, const char *name)
{
    auto *child = item->findChild<QQuickItem *>(QLatin1String(name));
    return child ? child->property("text").toString() : QStringLiteral("<missing>");
}

// A missing child counts as hidden. isVisible also turns false when any ancestor is hidden.
bool childVisible(QQuickItem *item, const char *name)
{
    auto *child = item->findChild<QQuickItem *>(QLatin1String(name));
    return child && child->isVisible();
}

} // namespace

// Every slot builds its own harness and model on the stack, so nothing carries over from one test
// to the next.
class ModuleViewsTest : public QObject {
    Q_OBJECT

private slots:
    void cardShowsValueOrUnreadDot_data();
    void cardShowsValueOrUnreadDot();
    void tableRowsJoinDetailsAndMarkMissingValues();
    void tableCreatesRowsOnDemand();
    void gridShowsTheParentsTilesAndOpensAModule();
};

// Each row gives a module key, one JSON record, the expected title, whether the value label shows
// and its text, and whether the unread dot shows. For example, the payment amount "15000" is
// expected as "15 000".
void ModuleViewsTest::cardShowsValueOrUnreadDot_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("valueShown");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("dot");
    QTest::newRow("payment") << "payments"
                             << R"({"student": {"first_name": "Ana"}, "amount": "15000"})"
                             << "Ana" << true << "15 000" << false;
    QTest::newRow("unread notification") << "notifications"
                                         << R"({"title": "Conseil", "is_read": false})"
                                         << "Conseil" << false << "" << true;
    QTest::newRow("read notification") << "notifications"
                                       << R"({"title": "Conseil", "is_read": true})"
                                       << "Conseil" << false << "" << false;
    // Here the record carries is_read false yet no dot is expected. Beside the notification rows,
    // this shows that the dot depends on the module and not only on that field. With no room, the
    // value label is shown but empty, and the title is "Cours".
    QTest::newRow("timetable without room") << "timetable"
                                            << R"({"is_read": false})"
                                            << "Cours" << true << "" << false;
}

void ModuleViewsTest::cardShowsValueOrUnreadDot()
{
    QFETCH(QString, key);
    QFETCH(QString, record);
    QFETCH(QString, title);
    QFETCH(bool, valueShown);
    QFETCH(QString, value);
    QFETCH(bool, dot);
    QmlHarness harness(QSize(420, 640));
    ModuleRecordModel model;
    // The row's text is parsed into the one record the model holds under the row's module key.
    model.setRecords(key, {*json::parse(record.toUtf8())});
    // The model goes in by pointer as the root's initial records property. The delegate also reads
    // iconName and iconStyle from it.
    QQuickItem *root = harness.createItem(kCardList, {{QStringLiteral("records"), QVariant::fromValue(&model)}});
    QVERIFY2(root, qPrintable(QmlHarness::warnings().join(QLatin1Char('\n'))));
    QVERIFY(harness.waitForFrame());
    // Polling is used because the ListView may not have made its first delegate by the first
    // frame.
    QTRY_VERIFY(harness.find(QStringLiteral("moduleRecordCard")));
    QQuickItem *card = harness.find(QStringLiteral("moduleRecordCard"));
    QCOMPARE(childText(card, "recordTitle"), title);
    QCOMPARE(childVisible(card, "recordValue"), valueShown);
    // The value text is compared even when the label is hidden. A card without a recordValue child
    // would give "<missing>" and fail where "" is expected.
    QCOMPARE(childText(card, "recordValue"), value);
    QCOMPARE(childVisible(card, "unreadDot"), dot);
    // The icon the card receives through the model must match the catalogue's entry for the same
    // key.
    QCOMPARE(card->property("iconName").toString(), moduleByKey(key).icon.name);

    QVERIFY(harness.click(card));
    // onTapped stores the delegate's index in root.tapped, and root.tapped starts at -1. A value
    // of 0 therefore proves that the click reached the first card.
    QTRY_COMPARE(root->property("tapped").toInt(), 0);
    QmlHarness::verifyNoWarnings();
}

void ModuleViewsTest::tableRowsJoinDetailsAndMarkMissingValues()
{
    // The window is 700 wide, narrower than the 760 the table QML enforces, so the width checks
    // below test that minimum rather than the window.
    QmlHarness harness(QSize(700, 600));
    ModuleRecordModel model;
    // The first record fills every column. The second has only a subject, so its missing score
    // must show as "-".
    model.setRecords(QStringLiteral("notes"),
                     {*json::parse(R"({"subject": {"name": "Maths"}, "student": {"first_name": "Ana"},
                                       "evaluation_date": "2024-03-02", "evaluation_type": "Devoir",
                                       "period": "T1", "score": 14})"),
                      *json::parse(R"({"subject": {"name": "SVT"}})")});
    QQuickItem *root = harness.createItem(kTable, {{QStringLiteral("records"), QVariant::fromValue(&model)}});
    QVERIFY2(root, qPrintable(QmlHarness::warnings().join(QLatin1Char('\n'))));
    QVERIFY(harness.waitForFrame());
    QTRY_COMPARE(itemsNamed(harness, QStringLiteral("moduleTableRow")).size(), 2);
    QList<QQuickItem *> rows = itemsNamed(harness, QStringLiteral("moduleTableRow"));
    QCOMPARE(childText(rows[0], "tableTitle"), QStringLiteral("Maths"));
    // This is a worked example of the join: first name, " • ", date, " · ", then type and period
    // separated by a space.
    QCOMPARE(childText(rows[0], "tableDetails"), QStringLiteral("Ana • 2024-03-02 · Devoir T1"));
    QCOMPARE(childText(rows[0], "tableValue"), QStringLiteral("14"));
    QCOMPARE(childText(rows[1], "tableValue"), QStringLiteral("-"));
    // The table QML sets last only when index equals count - 1, so exactly the second of the two
    // rows has it.
    QVERIFY(!rows[0]->property("last").toBool());
    QVERIFY(rows[1]->property("last").toBool());
    // Narrower than the table: the rows keep their width and the list scrolls sideways.
    QVERIFY(rows[0]->width() >= 760);
    QQuickItem *header = harness.find(QStringLiteral("moduleTableHeader"));
    QVERIFY(header && header->width() >= 760);
    // The header lives in the ListView's header slot, so it must sit above the first delegate.
    QVERIFY(header->y() < rows[0]->y());

    // No value and an empty value read differently.
    model.setRecords(QStringLiteral("attendance"), {Json::object()});
    // The same model is reused with another module key. Polling waits until the list has dropped
    // to one row before that row is read.
    QTRY_COMPARE(itemsNamed(harness, QStringLiteral("moduleTableRow")).size(), 1);
    QCOMPARE(childText(itemsNamed(harness, QStringLiteral("moduleTableRow")).first(), "tableValue"),
             QStringLiteral("—"));
    model.setRecords(QStringLiteral("timetable"), {Json::object(), Json::object()});
    QTRY_COMPARE(itemsNamed(harness, QStringLiteral("moduleTableRow")).size(), 2);
    rows = itemsNamed(harness, QStringLiteral("moduleTableRow"));
    // Two empty timetable records give an empty value text, which is neither "-" nor "—".
    QCOMPARE(childText(rows[1], "tableValue"), QString());

    QVERIFY(harness.click(rows[1]));
    // Clicking the second row must store index 1, which confirms the index each delegate carries.
    QTRY_COMPARE(root->property("tapped").toInt(), 1);
    QmlHarness::verifyNoWarnings();
}

// The table is loaded with 5000 records. The test checks that both the delegates and the model's
// computedViews() count stay under 100, so neither the view nor the model may build every row up
// front.
void ModuleViewsTest::tableCreatesRowsOnDemand()
{
    QmlHarness harness(QSize(1000, 500));
    QList<Json> records;
    for (int i = 0; i < 5000; ++i)
        records.append(Json{{"type", "Retenue"}, {"date", "2024-02-0" + std::to_string(i % 9 + 1)}});
    ModuleRecordModel model;
    model.setRecords(QStringLiteral("sanctions"), std::move(records));
    QQuickItem *root = harness.createItem(kTable, {{QStringLiteral("records"), QVariant::fromValue(&model)}});
    QVERIFY(root);
    QVERIFY(harness.waitForFrame());
    QTRY_VERIFY(!itemsNamed(harness, QStringLiteral("moduleTableRow")).isEmpty());
    const qsizetype created = itemsNamed(harness, QStringLiteral("moduleTableRow")).size();
    QVERIFY2(created < 100, qPrintable(QString::number(created)));
    // The count printed on failure is the model's own, separate from the delegate count checked
    // above.
    QVERIFY2(model.computedViews() < 100, qPrintable(QString::number(model.computedViews())));
    QmlHarness::verifyNoWarnings();
}

void ModuleViewsTest::gridShowsTheParentsTilesAndOpensAModule()
{
    // The session is signed in with only the parent role, so the grid holds that role's tiles.
    SessionFixture s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_PARENT")});
    // /api/notes answers with an empty array, so the list screen opened at the end gets a reply.
    s.fixture.server.answer(QStringLiteral("/api/notes"), FakeReply::ok(Json::array()));
    QmlHarness harness(QSize(1280, 900));
    QQuickItem *screen = harness.createScreen(QStringLiteral("ModulesScreen"),
                                              {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
    QVERIFY2(screen, qPrintable(QmlHarness::warnings().join(QLatin1Char('\n'))));
    QVERIFY(harness.waitForFrame());
    QQuickItem *grid = harness.find(QStringLiteral("modulesGrid"));
    QVERIFY(grid);
    QCOMPARE(grid->property("count").toInt(), 20);
    // The page is 1280 wide: four columns between paddings of 34.
    QCOMPARE(grid->x(), 34.0);
    // Worked through: (1280 - 68 - 36) / 4 + 12 = 1176 / 4 + 12 = 306.
    QCOMPARE(grid->property("cellWidth").toDouble(), (1280.0 - 68 - 36) / 4 + 12);

    QQuickItem *notes = nullptr;
    QTRY_VERIFY(!itemsNamed(harness, QStringLiteral("moduleTile")).isEmpty());
    QStringList titles;
    for (QQuickItem *tile : itemsNamed(harness, QStringLiteral("moduleTile"))) {
        titles.append(tile->property("title").toString());
        // The notes tile is picked by its moduleKey property, not by its title.
        if (tile->property("moduleKey").toString() == QLatin1String("notes"))
            notes = tile;
    }
    QVERIFY(titles.contains(QStringLiteral("Factures Cantine")));
    // "Caisse" must be absent from the parent role's tiles, while "Factures Cantine" is present.
    QVERIFY(!titles.contains(QStringLiteral("Caisse")));
    QVERIFY(notes);

    QCOMPARE(harness.navigation().depth(), 1);
    // The test waits for the tile's parent item to reach full opacity before clicking, so the
    // click lands on a tile that has finished appearing.
    QTRY_VERIFY(notes->parentItem() && notes->parentItem()->opacity() > 0.99);
    QVERIFY(harness.click(notes));
    // The click pushes the module list, taking the navigation depth from 1 to 2.
    QTRY_COMPARE(harness.navigation().depth(), 2);
    QQuickItem *list = harness.find(QStringLiteral("moduleListScreen"));
    QVERIFY(list);
    QCOMPARE(list->property("moduleKey").toString(), QStringLiteral("notes"));
    QCOMPARE(list->property("embedded").toBool(), false);
    // Opened from the grid, the list is not embedded and starts with no filters.
    QVERIFY(list->property("filters").toMap().isEmpty());
    // The pushed list must have requested /api/notes from the fake server at least once.
    QTRY_VERIFY(s.fixture.server.countTo(QStringLiteral("/api/notes")) >= 1);
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(ModuleViewsTest)
#include "test_module_views.moc"
