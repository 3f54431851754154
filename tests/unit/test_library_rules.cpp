// The library page's rules: which items of the overview count, the cards of works and loans, the
// dialogs' choices and the bodies posted for each action.
#include "screens/library_screen/library_rules.h"

#include <QtTest/QtTest>

using namespace library;

namespace {

// A shared fixture that mixes well-formed and odd entries. It has a string among the books, a
// numeric title, a book without id, a numeric copy code, and loans with null, missing or set
// `returned_at`.
const Json kOverview = Json::parse(R"({
  "books": [{"id": 1, "title": "Le Baobab", "author": "A. Mensah", "category": "Roman"},
            {"id": 2, "title": 1984},
            "pas un objet",
            {"title": "Sans identifiant", "author": null, "category": ""}],
  "copies": [{"id": 5, "book": "Le Baobab", "code": "BIB-1", "status": "loaned"},
             {"id": 6, "book": "Le Baobab", "code": "BIB-2", "status": "available"},
             {"id": 7, "book": "Maths", "code": 101, "status": "available"}],
  "loans": [{"id": 8, "book": "Le Baobab", "student": "Awa Kone", "due_at": "2026-03-10"},
            {"id": 9, "book": "Maths", "student": "Yao", "due_at": null, "returned_at": null},
            {"id": 10, "student": "Ali", "returned_at": "2026-03-01", "return_condition": "worn",
             "appreciation": "Couverture abîmée"},
            {"id": 11, "returned_at": "2026-03-02"}]
})");

// Flattens choices into "id label" strings, so a whole list can be checked in one comparison.
QStringList labels(const QList<Choice> &choices)
{
    QStringList result;
    for (const Choice &choice : choices)
        result.append(QString::number(choice.id) + QLatin1Char(' ') + choice.label);
    return result;
}

} // namespace

class LibraryRulesTest : public QObject {
    Q_OBJECT

private slots:
    void itemsAndRoles();
    void bookCards();
    void loanCards_data();
    void loanCards();
    void choices();
    void bodies_data();
    void bodies();
};

// `itemsOf` keeps only object entries. The books array has four entries, and the string is
// dropped, leaving three. A missing key or a non-array value gives none. A missing or null
// `returned_at` counts as open. One managing role among others is enough.
void LibraryRulesTest::itemsAndRoles()
{
    QCOMPARE(itemsOf(kOverview, "books").size(), 3);
    QCOMPARE(itemsOf(kOverview, "copies").size(), 3);
    QCOMPARE(itemsOf(Json::object(), "loans").size(), 0);
    QCOMPARE(itemsOf(Json{{"loans", "rien"}}, "loans").size(), 0);
    QVERIFY(isOpen(Json::parse(R"({"id": 1})")));
    QVERIFY(isOpen(Json::parse(R"({"returned_at": null})")));
    QVERIFY(!isOpen(Json::parse(R"({"returned_at": "2026-03-01"})")));
    QVERIFY(canManage({QStringLiteral("ROLE_ADMIN")}));
    QVERIFY(canManage({QStringLiteral("ROLE_PARENT"), QStringLiteral("ROLE_BIBLIOTHECAIRE")}));
    QVERIFY(!canManage({QStringLiteral("ROLE_ENSEIGNANT"), QStringLiteral("ROLE_COMPTABLE")}));
    QVERIFY(!canManage({}));
}

// `books[2]` is the fourth raw entry, the one without id, since the string was dropped. A numeric
// title is shown as text. A missing or null author falls back to "Auteur non renseigné".
void LibraryRulesTest::bookCards()
{
    const QList<Json> books = itemsOf(kOverview, "books");
    QCOMPARE(bookCard(books[0]).title, QStringLiteral("Le Baobab"));
    QCOMPARE(bookCard(books[0]).subtitle, QStringLiteral("A. Mensah · Roman"));
    QCOMPARE(bookCard(books[1]).title, QStringLiteral("1984"));
    QCOMPARE(bookCard(books[1]).subtitle, QStringLiteral("Auteur non renseigné"));
    QCOMPARE(bookCard(books[2]).subtitle, QStringLiteral("Auteur non renseigné"));
}

// `index` is the position in the loans list from `itemsOf`. A missing book falls back to
// "Ouvrage". A missing student leaves nothing before the dot. A null or missing `due_at` shows the
// dash. Open loans have an empty return line. Returned ones show condition and appreciation, or
// the dash when both are absent.
void LibraryRulesTest::loanCards_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("returnLine");
    QTest::newRow("open") << 0 << true << "Le Baobab"
                          << "Awa Kone · Retour prévu : 2026-03-10"
                          << "";
    QTest::newRow("open, null dates") << 1 << true << "Maths"
                                      << "Yao · Retour prévu : —"
                                      << "";
    QTest::newRow("returned with appreciation") << 2 << false << "Ouvrage"
                                                << "Ali · Retour prévu : —"
                                                << "Retour : worn · Couverture abîmée";
    QTest::newRow("returned, bare") << 3 << false << "Ouvrage"
                                    << " · Retour prévu : —"
                                    << "Retour : —";
}

void LibraryRulesTest::loanCards()
{
    QFETCH(int, index);
    QFETCH(bool, open);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, returnLine);
    const LoanCard card = loanCard(itemsOf(kOverview, "loans").at(index));
    QCOMPARE(card.open, open);
    QCOMPARE(card.title, title);
    QCOMPARE(card.subtitle, subtitle);
    QCOMPARE(card.returnLine, returnLine);
}

void LibraryRulesTest::choices()
{
    // A work without id cannot be chosen; only available copies and open loans are offered.
    QCOMPARE(labels(choicesFor(QStringLiteral("copy"), kOverview)), (QStringList{"1 Le Baobab", "2 1984"}));
    // Copy 5 is loaned, so only copies 6 and 7 are offered. The numeric code 101 is shown as text.
    QCOMPARE(labels(choicesFor(QStringLiteral("loan"), kOverview)),
             (QStringList{"6 Le Baobab — BIB-2", "7 Maths — 101"}));
    // Loans 10 and 11 carry `returned_at`, so only the open loans 8 and 9 remain.
    QCOMPARE(labels(choicesFor(QStringLiteral("return"), kOverview)),
             (QStringList{"8 Le Baobab — Awa Kone", "9 Maths — Yao"}));
    QVERIFY(choicesFor(QStringLiteral("book"), kOverview).isEmpty());
    QVERIFY(choicesFor(QStringLiteral("loan"), Json::object()).isEmpty());
    QCOMPARE(dialogTitle(QStringLiteral("book")), QStringLiteral("Nouvel ouvrage"));
    QCOMPARE(dialogTitle(QStringLiteral("copy")), QStringLiteral("Nouvel exemplaire"));
    QCOMPARE(dialogTitle(QStringLiteral("loan")), QStringLiteral("Nouveau prêt"));
    QCOMPARE(dialogTitle(QStringLiteral("return")), QStringLiteral("Retour de prêt"));
    // An action with no dialog yields a null `QString`.
    QCOMPARE(dialogTitle(QStringLiteral("delete")), QString());
}

// `actionBody` maps the same `Entry` fields to per-action keys. For a book,
// `first`/`second`/`third` become title/author/category. For a copy, `first` becomes
// `inventory_code`. For a loan, `first` becomes `due_at`. For a return, `chosenId`, `condition`,
// `second` and `third` become loan, condition, penalty and appreciation.
void LibraryRulesTest::bodies_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("book, empty texts") << "book" << false
                                       << QByteArray(R"({"action":"book","title":"","author":"","category":""})");
    QTest::newRow("copy") << "copy" << true << QByteArray(R"({"action":"copy","book_id":4,"inventory_code":" A1 "})");
    QTest::newRow("loan, nothing chosen")
        << "loan" << false << QByteArray(R"({"action":"loan","copy_id":null,"student_id":null,"due_at":" A1 "})");
    QTest::newRow("loan") << "loan" << true
                          << QByteArray(R"({"action":"loan","copy_id":4,"student_id":21,"due_at":" A1 "})");
    QTest::newRow("return")
        << "return" << true
        << QByteArray(
               R"({"action":"return","loan_id":4,"condition":"damaged","penalty_amount":"5 00","appreciation":"bof"})");
}

void LibraryRulesTest::bodies()
{
    QFETCH(QString, action);
    QFETCH(bool, chosen);
    QFETCH(QByteArray, expected);
    // Left unset, `chosenId` and `studentId` are dumped as null in the loan body.
    Entry entry;
    if (action == QLatin1String("book")) {
        entry.first = entry.second = entry.third = QString();
    } else {
        // Texts keep their surrounding spaces in every body, since nothing trims them.
        entry.first = QStringLiteral(" A1 ");
        entry.second = QStringLiteral("5 00");
        entry.third = QStringLiteral("bof");
    }
    // The copy row shows only `book_id`, so `actionBody` takes just the fields its action needs
    // from what is filled here.
    if (chosen) {
        entry.chosenId = 4;
        entry.studentId = 21;
        entry.condition = QStringLiteral("damaged");
    }
    // Comparing dumped text checks key order and whether values are numbers or strings.
    QCOMPARE(json::dump(actionBody(action, entry)), expected);
}

QTEST_MAIN(LibraryRulesTest)
#include "test_library_rules.moc"
