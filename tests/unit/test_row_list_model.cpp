// The list model over row structs: its roles as QML reads them, and a reload that keeps the rows
// (and so the delegates) of what stayed.
#include "models/row_list_model.h"
#include "support/qml_harness.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Every field except shelf is exposed through roles(). key() returns the id, which the reload
// tests rely on when they follow old rows into the new list.
struct BookRow {
    QString id;
    QString title;
    int copies = 0;
    bool lent = false;
    // No role of its own: QML sees only whether it is set.
    QString shelf;

    QString key() const { return id; }
    QString label() const { return QStringLiteral("%1 (%2)").arg(title).arg(copies); }
    // A role can be bound to a data member, a const member function or a lambda. The model's
    // roleNames hold exactly these six names.
    static QList<RowRole<BookRow>> roles()
    {
        return {{"id", &BookRow::id},         {"title", &BookRow::title},
                {"copies", &BookRow::copies}, {"lent", &BookRow::lent},
                {"label", &BookRow::label},   {"shelved", [](const BookRow &row) { return !row.shelf.isEmpty(); }}};
    }
};

// No key: told apart by what it shows.
struct TagRow {
    // Without key(), rows are matched by their role values. This is checked in
    // rowsWithoutKeyAreToldApartByContent.
    QString text;
    static QList<RowRole<TagRow>> roles() { return {{"text", &TagRow::text}}; }
};

// "a:Alpha b:Beta@R2": id, title and, after "@", the shelf.
QList<BookRow> books(const QString &words)
{
    // For "b:Beta@R2", splitting at "@" gives "b:Beta" and "R2", and splitting at ":" gives id "b"
    // and title "Beta". Without ":", the id doubles as the title. Without "@", the shelf is empty.
    // Every row gets one copy and is not lent.
    QList<BookRow> rows;
    for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList placed = word.split(QLatin1Char('@'));
        const QStringList parts = placed.first().split(QLatin1Char(':'));
        rows.append(BookRow{parts.at(0), parts.value(1, parts.at(0)), 1, false, placed.value(1)});
    }
    return rows;
}

QList<TagRow> tags(const QString &words)
{
    QList<TagRow> rows;
    for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        rows.append(TagRow{word});
    return rows;
}

QString column(const RowListModel &model, const char *role)
{
    // The role name is turned into its number once, then that role is read on every row and the
    // values are joined with spaces.
    const int number = model.roleNames().key(role);
    QStringList values;
    for (int row = 0; row < model.count(); ++row)
        values.append(model.data(model.index(row), number).toString());
    return values.join(QLatin1Char(' '));
}

} // namespace

class RowListModelTest : public QObject {
    Q_OBJECT

private slots:
    void rolesReadTheRowsFields();
    void reloadKeepsTheRowsThatStay_data();
    void reloadKeepsTheRowsThatStay();
    void rowsWithoutKeyAreToldApartByContent();
    void delegatesReadTheRolesTheyRequire();
    void aMisspeltRoleFailsTheDelegate();
};

void RowListModelTest::rolesReadTheRowsFields()
{
    TypedRowModel<BookRow> model;
    // The tester checks the model's invariants on each signal it emits and reports any break as a
    // QtTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy counted(&model, &RowListModel::countChanged);
    model.setRows({BookRow{QStringLiteral("b1"), QStringLiteral("Les Misérables"), 3, true, QStringLiteral("R2")},
                   BookRow{QStringLiteral("b2"), QStringLiteral("Une si longue lettre"), 0, false, {}}});
    // One setRows of two rows into an empty model emits countChanged exactly once.
    QCOMPARE(counted.count(), 1);
    QCOMPARE(model.property("count").toInt(), 2);

    const QHash<int, QByteArray> names = model.roleNames();
    const QList<QByteArray> declared{"id", "title", "copies", "lent", "label", "shelved"};
    // Comparing the sets and then the sizes shows there are no extra roles and no name declared
    // twice.
    QCOMPARE(QSet<QByteArray>(names.cbegin(), names.cend()), QSet<QByteArray>(declared.cbegin(), declared.cend()));
    QCOMPARE(names.size(), declared.size());

    const QModelIndex first = model.index(0);
    QCOMPARE(model.data(first, names.key("title")), QVariant(QStringLiteral("Les Misérables")));
    // The values keep their types: a count is a number and a flag a boolean to QML.
    QCOMPARE(model.data(first, names.key("copies")).metaType(), QMetaType::fromType<int>());
    QCOMPARE(model.data(first, names.key("copies")).toInt(), 3);
    QCOMPARE(model.data(first, names.key("lent")).metaType(), QMetaType::fromType<bool>());
    QCOMPARE(model.data(first, names.key("lent")).toBool(), true);
    QCOMPARE(model.data(first, names.key("label")).toString(), QStringLiteral("Les Misérables (3)"));
    // shelved is derived from shelf, which has no role of its own. at() still returns the whole
    // struct, shelf included.
    QCOMPARE(model.data(first, names.key("shelved")).toBool(), true);
    QCOMPARE(model.data(model.index(1), names.key("shelved")).toBool(), false);
    QCOMPARE(model.at(0).shelf, QStringLiteral("R2"));

    // get maps every role name to its value for one row. An index out of range, below or above,
    // gives an empty map.
    const QVariantMap second = model.get(1);
    QCOMPARE(second.value(QStringLiteral("title")).toString(), QStringLiteral("Une si longue lettre"));
    QCOMPARE(second.value(QStringLiteral("copies")).toInt(), 0);
    QCOMPARE(second.size(), declared.size());
    QVERIFY(model.get(2).isEmpty());
    QVERIFY(model.get(-1).isEmpty());
    // Only the declared roles hold data. Qt::DisplayRole is empty, and so is the number one past
    // the six roles counted from Qt::UserRole + 1.
    QVERIFY(!model.data(first, Qt::DisplayRole).isValid());
    QVERIFY(!model.data(first, Qt::UserRole + 1 + static_cast<int>(declared.size())).isValid());
}

void RowListModelTest::reloadKeepsTheRowsThatStay_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The ids whose row must say that its title changed.
    QTest::addColumn<QString>("retitled");

    QTest::newRow("same rows") << "a:Alpha b:Beta c:Gamma"
                               << "a:Alpha b:Beta c:Gamma"
                               << "";
    QTest::newRow("a title changed") << "a:Alpha b:Beta"
                                     << "a:Alpha b:Bêta"
                                     << "b";
    // A change only in shelf emits no dataChanged, because no role reads it.
    QTest::newRow("a field without role changed") << "a:Alpha b:Beta@R1"
                                                  << "a:Alpha b:Beta@R2"
                                                  << "";
    // Insertions, removals and moves alone emit no dataChanged either: only a changed title does.
    QTest::newRow("inserted") << "a c"
                              << "x a b c d"
                              << "";
    QTest::newRow("removed") << "a b c d e"
                             << "b d"
                             << "";
    QTest::newRow("reordered") << "a b c d"
                               << "d c a b"
                               << "";
    // Here c is removed, n is inserted, and b is both moved and retitled. Only b is reported.
    QTest::newRow("everything at once") << "a b:Beta c d"
                                        << "d n:New b:Bêta a"
                                        << "b";
    // Going to or from zero rows also happens without a model reset.
    QTest::newRow("emptied") << "a b"
                             << ""
                             << "";
    QTest::newRow("filled") << ""
                            << "a b"
                            << "";
    // The old list has two rows with key a and the new one has one. The first a must survive, the
    // second must be removed, and b moves ahead of the surviving a. The titles match, so nothing
    // is reported.
    QTest::newRow("a key twice, then once") << "a a:Again b"
                                            << "b a"
                                            << "";
}

void RowListModelTest::reloadKeepsTheRowsThatStay()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, retitled);

    TypedRowModel<BookRow> model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(books(before));

    // A row removed and made again loses its persistent index: a kept one follows its row.
    QList<QPersistentModelIndex> held;
    // Persistent indexes are taken before the reload. The model must carry them along with rows it
    // keeps and invalidate them for rows it removes.
    for (int row = 0; row < model.count(); ++row)
        held.append(QPersistentModelIndex(model.index(row)));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counted(&model, &RowListModel::countChanged);
    QStringList changedIds;
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
        // Every change is reported one cell at a time.
        QCOMPARE(topLeft, bottomRight);
        // Only what differs is told: a new title changes the label with it, nothing else.
        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(QSet<int>(roles.cbegin(), roles.cend()), (QSet<int>{names.key("title"), names.key("label")}));
        // The id is read after the reload, so it belongs to the row now at that position.
        changedIds.append(model.at(topLeft.row()).id);
    });

    const QList<BookRow> next = books(after);
    model.setRows(next);

    // The reload must be made of inserts, removals, moves and data changes, never a reset. The
    // tester checks that each of these is consistent.
    QCOMPARE(reset.count(), 0);
    // countChanged fires once when the size differs. When the size stays the same it does not
    // fire, even if the rows changed.
    QCOMPARE(counted.count(), books(before).size() == next.size() ? 0 : 1);
    QCOMPARE(model.count(), next.size());
    // After the reload the model holds next in its order, including the role-less shelf.
    for (int row = 0; row < next.size(); ++row) {
        QCOMPARE(model.at(row).id, next.at(row).id);
        QCOMPARE(model.at(row).title, next.at(row).title);
        QCOMPARE(model.at(row).shelf, next.at(row).shelf);
        QCOMPARE(model.data(model.index(row), model.roleNames().key("title")).toString(), next.at(row).title);
    }
    QCOMPARE(changedIds.join(QLatin1Char(' ')), retitled);

    // Each id keeps as many of its rows as it still has; those rows are where the id now is.
    QHash<QString, int> left;
    // left counts how many rows each id still has in next.
    for (const BookRow &row : next)
        ++left[row.id];
    const QList<BookRow> old = books(before);
    // Old rows are walked in order, and each id's earliest rows use up its count. For "a a:Again
    // b" to "b a", the counts are a=1 and b=1. Old row 0 (a) stays valid and now points at row 1,
    // old row 1 (a) is invalid, and old row 2 (b) points at row 0.
    for (int row = 0; row < held.size(); ++row) {
        const QString id = old.at(row).id;
        if (left.value(id) > 0) {
            --left[id];
            QVERIFY2(held.at(row).isValid(), qPrintable(QStringLiteral("row %1 (%2) was made again").arg(row).arg(id)));
            QCOMPARE(model.at(held.at(row).row()).id, id);
        } else {
            QVERIFY2(!held.at(row).isValid(), qPrintable(QStringLiteral("row %1 (%2) stayed").arg(row).arg(id)));
        }
    }
}

void RowListModelTest::rowsWithoutKeyAreToldApartByContent()
{
    TypedRowModel<TagRow> model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(tags(QStringLiteral("x y x")));
    const QPersistentModelIndex firstX(model.index(0));
    const QPersistentModelIndex y(model.index(1));
    const QPersistentModelIndex secondX(model.index(2));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // From "x y x" to "z x": the first x is kept and moved to row 1, y and the second x are
    // removed, and z is new.
    model.setRows(tags(QStringLiteral("z x")));

    QCOMPARE(column(model, "text"), QStringLiteral("z x"));
    // A changed text is another row, not a change of the same one.
    QCOMPARE(changed.count(), 0);
    QVERIFY(!y.isValid());
    QVERIFY(firstX.isValid());
    QCOMPARE(firstX.row(), 1);
    QVERIFY(!secondX.isValid());
}

namespace {

// In this QML template, %1 is replaced with the name of the required property the delegate fills
// from a role. objectName "book" plus the index lets the harness find each delegate by its
// position.
const QByteArray kBookList = "Column {\n"
                             "    id: list\n"
                             "    property var rows\n"
                             "    Repeater {\n"
                             "        model: list.rows\n"
                             "        delegate: Text {\n"
                             "            required property string %1\n"
                             "            required property int copies\n"
                             "            required property int index\n"
                             "            objectName: \"book\" + index\n"
                             "            text: %1 + \" ×\" + copies\n"
                             "        }\n"
                             "    }\n"
                             "}\n";

} // namespace

void RowListModelTest::delegatesReadTheRolesTheyRequire()
{
    TypedRowModel<BookRow> model;
    model.setRows({BookRow{QStringLiteral("a"), QStringLiteral("Alpha"), 2, false, {}},
                   BookRow{QStringLiteral("b"), QStringLiteral("Beta"), 1, false, {}}});
    QmlHarness harness;
    QQuickItem *list =
        harness.createItem(QString::fromUtf8(kBookList).arg(QStringLiteral("title")).toUtf8(),
                           {{QStringLiteral("rows"), QVariant::fromValue(static_cast<RowListModel *>(&model))}});
    QVERIFY(list);
    // The delegates may not exist as soon as the item is made, so QTRY_VERIFY polls until book1
    // appears.
    QTRY_VERIFY(harness.find(QStringLiteral("book1")));
    // A QPointer becomes null if its object is destroyed. Checking it after the reload shows
    // whether the delegate was kept.
    QPointer<QQuickItem> beta = harness.find(QStringLiteral("book1"));
    QCOMPARE(beta->property("text").toString(), QStringLiteral("Beta ×1"));

    // A reload that moves and edits a kept row updates its delegate rather than making another.
    model.setRows({BookRow{QStringLiteral("b"), QStringLiteral("Bêta"), 4, false, {}},
                   BookRow{QStringLiteral("a"), QStringLiteral("Alpha"), 2, false, {}}});
    QVERIFY(beta);
    QCOMPARE(beta->property("text").toString(), QStringLiteral("Bêta ×4"));
    // The kept delegate's required index now follows its new row, so its objectName follows too.
    QCOMPARE(beta->objectName(), QStringLiteral("book0"));
    delete list;
    // Deleting the list first means no QML warnings may have been recorded during the whole run.
    QmlHarness::verifyNoWarnings();
}

void RowListModelTest::aMisspeltRoleFailsTheDelegate()
{
    TypedRowModel<BookRow> model;
    model.setRows({BookRow{QStringLiteral("a"), QStringLiteral("Alpha"), 2, false, {}}});
    QmlHarness harness;
    QQuickItem *list =
        harness.createItem(QString::fromUtf8(kBookList).arg(QStringLiteral("titel")).toUtf8(),
                           {{QStringLiteral("rows"), QVariant::fromValue(static_cast<RowListModel *>(&model))}});
    QVERIFY(list);
    // The view names the property that no role fills, and makes no delegate with it left empty.
    QTRY_VERIFY(QmlHarness::warnings().join(QLatin1Char('\n')).contains(QStringLiteral("titel")));
    QVERIFY(!harness.find(QStringLiteral("book0")));
    delete list;
    // The warning here was expected, so the recorded warnings are cleared.
    QmlHarness::clearWarnings();
}

QTEST_MAIN(RowListModelTest)
#include "test_row_list_model.moc"
