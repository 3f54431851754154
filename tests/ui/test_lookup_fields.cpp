// The type-ahead pickers in a real window: the suggestion panel on focus and as the user types,
// a pick, emptying the field, editing after a pick, the panel inside the window wherever the
// field lies, and the panel worked from the field by keyboard alone.
#include "support/qml_harness.h"

#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QByteArray kPupilPicker =
    "Column {\n"
    "    width: 400\n"
    "    property var log: []\n"
    "    AssistedLookupField {\n"
    "        objectName: \"picker\"\n"
    "        width: 400\n"
    "        label: \"Élève\"\n"
    "        hint: \"Saisissez un nom pour rechercher\"\n"
    "        options: [{ id: 1, name: \"Awa DIALLO\" }, { id: 2, name: \"Moussa Diop\" }]\n"
    "        optionLabel: function (option) { return option.name }\n"
    "        onOptionSelected: function (option) {\n"
    "            parent.log = parent.log.concat([option === null ? \"null\" : String(option.id)])\n"
    "        }\n"
    "    }\n"
    "}\n";

const QByteArray kRecipientPicker =
    "Column {\n"
    "    width: 400\n"
    "    property var log: []\n"
    "    AssistedRecipientField {\n"
    "        objectName: \"picker\"\n"
    "        width: 400\n"
    "        label: \"Destinataire\"\n"
    "        recipients: [{ id: 12, first_name: \"  \", last_name: \"Kone\", profile: \"Parent\" },\n"
    "                     { identifier: \"awa@ecole.test\" }]\n"
    "        onChanged: function (recipientId) {\n"
    "            parent.log = parent.log.concat([recipientId === null ? \"null\" : String(recipientId)])\n"
    "        }\n"
    "    }\n"
    "}\n";

} // namespace

class LookupFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void focusFilterPickAndEmpty();
    void preselectedOptionFillsTheFieldOnce();
    void recipientPickPassesItsId();
    void panelStaysInsideTheWindow_data();
    void panelStaysInsideTheWindow();
    void keyboardWorksTheSuggestions_data();
    void keyboardWorksTheSuggestions();
    void keyboardReachesRowsBelowTheEdge();

private:
    // The texts of the suggestion rows on screen, top to bottom; empty when the panel is closed.
    QStringList shownRows() const;
    QQuickItem *rowWithText(const QString &text) const;
    // The texts of the highlighted rows shown.
    QStringList highlightedRows() const;
    QStringList log(QQuickItem *item) const { return item->property("log").toStringList(); }

    std::unique_ptr<QmlHarness> m_harness;
};

void LookupFieldsTest::init()
{
    m_harness = std::make_unique<QmlHarness>(QSize(800, 600));
}

void LookupFieldsTest::cleanup()
{
    m_harness.reset();
    QmlHarness::verifyNoWarnings();
}

QStringList LookupFieldsTest::shownRows() const
{
    auto *list = m_harness->find(QStringLiteral("lookupSuggestions"));
    if (!list || !list->isVisible())
        return {};
    QList<QQuickItem *> rows;
    for (QObject *object : m_harness->findAll(QStringLiteral("lookupRow"))) {
        auto *row = qobject_cast<QQuickItem *>(object);
        if (row && row->isVisible() && row->parentItem())
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    QStringList texts;
    for (QQuickItem *row : rows) {
        auto *label = row->findChild<QQuickItem *>(QStringLiteral("lookupRowText"));
        texts.append(label ? label->property("text").toString() : QString());
    }
    return texts;
}

QQuickItem *LookupFieldsTest::rowWithText(const QString &text) const
{
    for (QObject *object : m_harness->findAll(QStringLiteral("lookupRow"))) {
        auto *row = qobject_cast<QQuickItem *>(object);
        auto *label = row ? row->findChild<QQuickItem *>(QStringLiteral("lookupRowText")) : nullptr;
        if (label && row->isVisible() && label->property("text").toString() == text)
            return row;
    }
    return nullptr;
}

QStringList LookupFieldsTest::highlightedRows() const
{
    QStringList texts;
    for (const QString &text : shownRows()) {
        if (rowWithText(text)->property("highlighted").toBool())
            texts.append(text);
    }
    return texts;
}

void LookupFieldsTest::focusFilterPickAndEmpty()
{
    QQuickItem *root = m_harness->createItem(kPupilPicker);
    QVERIFY(root);
    auto *input = m_harness->find(QStringLiteral("lookupInput"));
    QVERIFY(input);
    QVERIFY(shownRows().isEmpty()); // no focus, no panel

    input->forceActiveFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(shownRows(), (QStringList{QStringLiteral("Awa DIALLO"), QStringLiteral("Moussa Diop")}));
    // Below the field, aligned with its left edge, 340 wide.
    auto *list = m_harness->find(QStringLiteral("lookupSuggestions"));
    const QPointF fieldBottomLeft = input->mapToScene(QPointF(0, input->height()));
    // (after the panel's entrance, which scales it up from its centre)
    QTRY_VERIFY(qAbs(list->parentItem()->mapToScene(QPointF(0, 0)).x() - fieldBottomLeft.x()) <= 1);
    QVERIFY(list->parentItem()->mapToScene(QPointF(0, 0)).y() >= fieldBottomLeft.y());
    QCOMPARE(list->width(), 340.0);

    // The row of a suggestion still shown stays the same item as the query narrows.
    const QPointer<QQuickItem> moussaRow = rowWithText(QStringLiteral("Moussa Diop"));
    QVERIFY(moussaRow);
    QVERIFY(m_harness->typeText(input, QStringLiteral(" Diop ")));
    QTRY_COMPARE(shownRows(), QStringList{QStringLiteral("Moussa Diop")});
    QCOMPARE(rowWithText(QStringLiteral("Moussa Diop")), moussaRow.data());
    // The leading blank alone was a blank text: "nothing chosen", as for any emptied field.
    QCOMPARE(log(root), QStringList{QStringLiteral("null")});

    QVERIFY(m_harness->click(rowWithText(QStringLiteral("Moussa Diop"))));
    QTRY_COMPARE(log(root), (QStringList{QStringLiteral("null"), QStringLiteral("2")}));
    QCOMPARE(input->property("text").toString(), QStringLiteral("Moussa Diop"));
    QTRY_VERIFY(shownRows().isEmpty());
    QVERIFY(input->hasActiveFocus());

    // Editing after a pick, or typing what matches nothing, keeps the pick.
    QVERIFY(m_harness->typeText(input, QStringLiteral("zz")));
    QTRY_VERIFY(shownRows().isEmpty());
    QCOMPARE(log(root), (QStringList{QStringLiteral("null"), QStringLiteral("2")}));

    // Emptying tells the screen that nothing is chosen, and shows every option again.
    m_harness->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_harness->pressKey(Qt::Key_Backspace);
    QCOMPARE(input->property("text").toString(), QString());
    QCOMPARE(log(root), (QStringList{QStringLiteral("null"), QStringLiteral("2"), QStringLiteral("null")}));
    QTRY_COMPARE(shownRows().size(), 2);
}

void LookupFieldsTest::preselectedOptionFillsTheFieldOnce()
{
    QQuickItem *root = m_harness->createItem(
        "Column {\n"
        "    width: 400\n"
        "    property var log: []\n"
        "    property var years: [\"2023-2024\", \"2024-2025\"]\n"
        "    property var chosen: years[1]\n"
        "    AssistedLookupField {\n"
        "        objectName: \"picker\"\n"
        "        width: 400\n"
        "        label: \"Année scolaire\"\n"
        "        options: parent.years\n"
        "        selected: parent.chosen\n"
        "        onOptionSelected: function (option) { parent.log = parent.log.concat([String(option)]) }\n"
        "    }\n"
        "}\n");
    QVERIFY(root);
    auto *input = m_harness->find(QStringLiteral("lookupInput"));
    QVERIFY(input);
    QCOMPARE(input->property("text").toString(), QStringLiteral("2024-2025"));
    QVERIFY(log(root).isEmpty());

    root->setProperty("chosen", QStringLiteral("2023-2024"));
    QCOMPARE(input->property("text").toString(), QStringLiteral("2024-2025"));

    // Texts are options too (no label function): the filled text narrows the panel on focus.
    input->forceActiveFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(shownRows(), QStringList{QStringLiteral("2024-2025")});
}

void LookupFieldsTest::recipientPickPassesItsId()
{
    QQuickItem *root = m_harness->createItem(kRecipientPicker);
    QVERIFY(root);
    auto *input = m_harness->find(QStringLiteral("lookupInput"));
    QVERIFY(input);
    QCOMPARE(input->property("placeholderText").toString(), QStringLiteral("Rechercher un nom ou un profil"));

    input->forceActiveFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(shownRows(), (QStringList{QStringLiteral("Kone — Parent"), QStringLiteral("awa@ecole.test")}));
    QCOMPARE(m_harness->find(QStringLiteral("lookupSuggestions"))->width(), 320.0);

    QVERIFY(m_harness->typeText(input, QStringLiteral("PARENT")));
    QTRY_COMPARE(shownRows(), QStringList{QStringLiteral("Kone — Parent")});
    QVERIFY(m_harness->click(rowWithText(QStringLiteral("Kone — Parent"))));
    QTRY_COMPARE(log(root), QStringList{QStringLiteral("12")});
    QCOMPARE(input->property("text").toString(), QStringLiteral("Kone — Parent"));

    m_harness->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_harness->pressKey(Qt::Key_Backspace);
    QCOMPARE(log(root), (QStringList{QStringLiteral("12"), QStringLiteral("null")}));

    // A recipient without id is shown and picked, but gives no id.
    QTRY_VERIFY(rowWithText(QStringLiteral("awa@ecole.test")));
    QVERIFY(m_harness->click(rowWithText(QStringLiteral("awa@ecole.test"))));
    QTRY_COMPARE(log(root), (QStringList{QStringLiteral("12"), QStringLiteral("null"), QStringLiteral("null")}));
    QCOMPARE(input->property("text").toString(), QStringLiteral("awa@ecole.test"));
}

void LookupFieldsTest::panelStaysInsideTheWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPointF>("field"); // its top left corner
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("above");
    QTest::newRow("short window, a long list: shrunk below") << QSize(600, 360) << QPointF(0, 0) << 2000 << false;
    QTest::newRow("near the bottom: above the field") << QSize(800, 600) << QPointF(40, 480) << 5 << true;
    QTest::newRow("near the bottom, a long list: above, shrunk") << QSize(800, 600) << QPointF(40, 480) << 2000 << true;
    QTest::newRow("narrow window, field on the right: moved left") << QSize(360, 640) << QPointF(200, 0) << 3 << false;
}

// Wherever the field lies, the panel is drawn inside the window and beside the field, never over
// what the user types: below it while there is room, else on the side with more room, shrunk.
void LookupFieldsTest::panelStaysInsideTheWindow()
{
    QFETCH(QSize, window);
    QFETCH(QPointF, field);
    QFETCH(int, options);
    QFETCH(bool, above);
    m_harness->resize(window);
    QQuickItem *root = m_harness->createItem("Item {\n"
                                             "    property point at\n"
                                             "    property int optionCount\n"
                                             "    AssistedLookupField {\n"
                                             "        x: parent.at.x; y: parent.at.y; width: 150\n"
                                             "        label: \"Élève\"\n"
                                             "        options: { var list = []; for (var i = 0; i < "
                                             "parent.optionCount; ++i) list.push(\"Élève \" + i); return list }\n"
                                             "    }\n"
                                             "}\n",
                                             {{QStringLiteral("at"), field}, {QStringLiteral("optionCount"), options}});
    QVERIFY(root);
    auto *input = m_harness->find(QStringLiteral("lookupInput"));
    QVERIFY(input);
    input->forceActiveFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!shownRows().isEmpty());

    auto *list = m_harness->find(QStringLiteral("lookupSuggestions"));
    QCOMPARE(list->property("count").toInt(), options);
    const QRectF typed = input->mapRectToScene(QRectF(QPointF(), input->size()));
    const auto placed = [&] { return list->mapRectToScene(QRectF(QPointF(), list->size())); };
    // Once it has grown to its size: it opens scaled up from its centre.
    QQuickItem *popup = list->parentItem();
    while (popup && !popup->inherits("QQuickPopupItem"))
        popup = popup->parentItem();
    QVERIFY(popup);
    QTRY_COMPARE(popup->scale(), 1.0);
    const QRectF panel = placed();
    const QString where =
        QStringLiteral("panel %1,%2 %3x%4").arg(panel.x()).arg(panel.y()).arg(panel.width()).arg(panel.height());
    QVERIFY2(QRectF(QPointF(), QSizeF(window)).contains(panel), qPrintable(where));
    QVERIFY2(above ? panel.bottom() <= typed.top() : panel.top() >= typed.bottom(), qPrintable(where));
    QVERIFY(list->height() >= 48);
    if (options > 20) // Rows are made as they come into view, not for every option.
        QVERIFY(m_harness->findAll(QStringLiteral("lookupRow")).size() < 50);

    // Fewer rows: a panel above the field shrinks down onto it, not away from it.
    QVERIFY(m_harness->typeText(input, QStringLiteral("Élève 1")));
    QTRY_COMPARE(shownRows().first(), QStringLiteral("Élève 1"));
    QTRY_VERIFY(above ? std::abs(placed().bottom() - typed.top()) <= 12
                      : std::abs(placed().top() - typed.bottom()) <= 12);
    QVERIFY(QRectF(QPointF(), QSizeF(window)).contains(placed()));
}

void LookupFieldsTest::keyboardWorksTheSuggestions_data()
{
    QTest::addColumn<QByteArray>("picker");
    QTest::addColumn<QStringList>("rows");
    // What the screen hears when the first suggestion is picked.
    QTest::addColumn<QString>("firstPicked");
    QTest::newRow("pupils") << kPupilPicker << QStringList{QStringLiteral("Awa DIALLO"), QStringLiteral("Moussa Diop")}
                            << QStringLiteral("1");
    QTest::newRow("recipients") << kRecipientPicker
                                << QStringList{QStringLiteral("Kone — Parent"), QStringLiteral("awa@ecole.test")}
                                << QStringLiteral("12");
}

void LookupFieldsTest::keyboardWorksTheSuggestions()
{
    QFETCH(QByteArray, picker);
    QFETCH(QStringList, rows);
    QFETCH(QString, firstPicked);
    QQuickItem *root = m_harness->createItem(picker);
    QVERIFY(root);
    auto *input = m_harness->find(QStringLiteral("lookupInput"));
    QVERIFY(input);
    input->forceActiveFocus(Qt::TabFocusReason);
    QTRY_COMPARE(shownRows(), rows);

    // Nothing is highlighted until the user moves: Enter is then the field's own, and picks nothing.
    QVERIFY(highlightedRows().isEmpty());
    m_harness->pressKey(Qt::Key_Return);
    QVERIFY(log(root).isEmpty());
    QCOMPARE(shownRows(), rows);

    // Down and Up move through the list and stop at its ends; the field keeps the focus.
    m_harness->pressKey(Qt::Key_Down);
    QTRY_COMPARE(highlightedRows(), QStringList{rows.at(0)});
    m_harness->pressKey(Qt::Key_Down);
    m_harness->pressKey(Qt::Key_Down);
    QTRY_COMPARE(highlightedRows(), QStringList{rows.at(1)});
    m_harness->pressKey(Qt::Key_Up);
    QTRY_COMPARE(highlightedRows(), QStringList{rows.at(0)});
    QVERIFY(input->hasActiveFocus());
    QCOMPARE(input->property("text").toString(), QString());

    m_harness->pressKey(Qt::Key_Enter);
    QTRY_COMPARE(log(root), QStringList{firstPicked});
    QCOMPARE(input->property("text").toString(), rows.at(0));
    QTRY_VERIFY(shownRows().isEmpty());
    QVERIFY(input->hasActiveFocus());

    // Typed again, the panel comes back with nothing highlighted; Escape closes it and leaves the
    // text and the pick alone.
    m_harness->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_harness->pressKey(Qt::Key_Backspace);
    QTRY_COMPARE(shownRows(), rows);
    QVERIFY(highlightedRows().isEmpty());
    m_harness->pressKey(Qt::Key_Down);
    QTRY_COMPARE(highlightedRows(), QStringList{rows.at(0)});
    m_harness->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(shownRows().isEmpty());
    QCOMPARE(log(root), (QStringList{firstPicked, QStringLiteral("null")}));
    QCOMPARE(input->property("text").toString(), QString());
    // Closed, the panel has nothing to pick: Down does not reopen it and Enter picks nothing.
    m_harness->pressKey(Qt::Key_Down);
    m_harness->pressKey(Qt::Key_Return);
    QVERIFY(shownRows().isEmpty());
    QCOMPARE(log(root), (QStringList{firstPicked, QStringLiteral("null")}));
}

void LookupFieldsTest::keyboardReachesRowsBelowTheEdge()
{
    m_harness->resize(QSize(600, 360));
    QQuickItem *root = m_harness->createItem(
        "Column {\n"
        "    width: 400\n"
        "    property var log: []\n"
        "    AssistedLookupField {\n"
        "        width: 400\n"
        "        label: \"Élève\"\n"
        "        options: { var list = []; for (var i = 0; i < 40; ++i) list.push(\"Élève \" + i); return list }\n"
        "        onOptionSelected: function (option) { parent.log = parent.log.concat([String(option)]) }\n"
        "    }\n"
        "}\n");
    QVERIFY(root);
    auto *input = m_harness->find(QStringLiteral("lookupInput"));
    QVERIFY(input);
    input->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!shownRows().isEmpty());
    auto *list = m_harness->find(QStringLiteral("lookupSuggestions"));
    const auto inView = [&](const QString &text) {
        QQuickItem *row = rowWithText(text);
        if (!row)
            return false;
        const QRectF shown = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
        return shown.top() >= -0.5 && shown.bottom() <= list->height() + 0.5;
    };
    QVERIFY(!inView(QStringLiteral("Élève 20")));

    // Far below the panel's edge: the list scrolls to keep the highlighted row in view.
    for (int press = 0; press <= 20; ++press)
        m_harness->pressKey(Qt::Key_Down);
    QTRY_COMPARE(highlightedRows(), QStringList{QStringLiteral("Élève 20")});
    QTRY_VERIFY(inView(QStringLiteral("Élève 20")));
    m_harness->pressKey(Qt::Key_Return);
    QTRY_COMPARE(log(root), QStringList{QStringLiteral("Élève 20")});
}

QTEST_MAIN(LookupFieldsTest)
#include "test_lookup_fields.moc"
