// The pupils screen's rules: who reads and writes, the texts of the list, the pager, the entrance
// delays, the registration dialog's starting class and texts, and the form's messages.
#include "screens/students_screen/students_rules.h"

#include <QtTest/QtTest>

namespace {

// Builds a SchoolClass from its three fields. The count defaults to 0, so a class given without a
// pupil total still yields a filter label such as "6e A (0)".
SchoolClass schoolClass(qint64 id, const QString &name, qint64 count = 0)
{
    SchoolClass value;
    value.id = id;
    value.name = name;
    value.studentCount = count;
    return value;
}

// The id and both names are fixed, so tests vary only the matricule and the optional class. The
// fixed names produce the dialog title "Inscrire Kone Awa" that listTexts checks.
StudentSummary pupil(const QString &matricule, std::optional<SchoolClass> ownClass)
{
    StudentSummary value;
    value.id = 21;
    value.matricule = matricule;
    value.lastName = QStringLiteral("Kone");
    value.firstName = QStringLiteral("Awa");
    value.schoolClass = std::move(ownClass);
    return value;
}

// The order of this list matters. The first entry (id 3, 31 pupils) is the class chosen when a
// pupil has none, and id 4 sits at index 1 for classIndexOf.
const QList<SchoolClass> kClasses{schoolClass(3, QStringLiteral("CM2"), 31), schoolClass(4, QStringLiteral("6e A"))};

} // namespace

// Each _data slot adds rows, and its paired slot runs once per row. QFETCH reads each column by
// name and type, so the names and types must match the addColumn calls exactly.
class StudentsRulesTest : public QObject {
    Q_OBJECT

private slots:
    void roleSets_data();
    void roleSets();
    void listTexts();
    void pager_data();
    void pager();
    void content_data();
    void content();
    void entranceDelay_data();
    void entranceDelay();
    void registrationSavedText_data();
    void registrationSavedText();
    void initialRegistrationClass_data();
    void initialRegistrationClass();
    void classLookups();
    void formMessages_data();
    void formMessages();
};

void StudentsRulesTest::roleSets_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("writes");
    // Only the admin and supervisor codes write. Teacher, accountant, parent and pupil only read,
    // and nurse and driver get nothing.
    QTest::newRow("admin") << QStringList{"ROLE_ADMIN"} << true << true;
    QTest::newRow("supervisor") << QStringList{"ROLE_SURVEILLANT"} << true << true;
    QTest::newRow("teacher") << QStringList{"ROLE_ENSEIGNANT"} << true << false;
    QTest::newRow("accountant") << QStringList{"ROLE_COMPTABLE"} << true << false;
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"} << true << false;
    QTest::newRow("pupil") << QStringList{"ROLE_ELEVE"} << true << false;
    QTest::newRow("nurse") << QStringList{"ROLE_INFIRMIER"} << false << false;
    QTest::newRow("driver") << QStringList{"ROLE_CHAUFFEUR"} << false << false;
    QTest::newRow("no user") << QStringList{} << false << false;
    // One granting code is enough. The nurse alone has no rights, but with the supervisor code the
    // pair reads and writes.
    QTest::newRow("nurse and supervisor") << QStringList{"ROLE_INFIRMIER", "ROLE_SURVEILLANT"} << true << true;
    // Codes are compared case-sensitively, so the lower-case admin code grants nothing.
    QTest::newRow("lower case is another code") << QStringList{"role_admin"} << false << false;
}

void StudentsRulesTest::roleSets()
{
    QFETCH(QStringList, roles);
    QFETCH(bool, reads);
    QFETCH(bool, writes);
    QCOMPARE(students::canRead(roles), reads);
    QCOMPARE(students::canWrite(roles), writes);
}

void StudentsRulesTest::listTexts()
{
    // The count text never switches between singular and plural. Zero and sixty both take the same
    // "élève(s)" suffix.
    QCOMPARE(students::countText(0), QStringLiteral("0 élève(s)"));
    QCOMPARE(students::countText(60), QStringLiteral("60 élève(s)"));
    QCOMPARE(students::classFilterLabel(kClasses.first()), QStringLiteral("CM2 (31)"));
    QCOMPARE(students::classFilterLabel(kClasses.last()), QStringLiteral("6e A (0)"));

    const StudentSummary placed = pupil(QStringLiteral("M-21"), kClasses.first());
    QCOMPARE(students::classText(placed), QStringLiteral("CM2"));
    // The card joins the matricule and the class text with " · ". A pupil without a class falls
    // back to "Sans classe" in both texts.
    QCOMPARE(students::cardDetails(placed), QStringLiteral("M-21 · CM2"));
    const StudentSummary unplaced = pupil(QStringLiteral("M-22"), std::nullopt);
    QCOMPARE(students::classText(unplaced), QStringLiteral("Sans classe"));
    QCOMPARE(students::cardDetails(unplaced), QStringLiteral("M-22 · Sans classe"));
    QCOMPARE(students::registrationDialogTitle(placed), QStringLiteral("Inscrire Kone Awa"));
}

void StudentsRulesTest::pager_data()
{
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("totalPages");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    // Worked case: on page 1 of 3 there is no previous because the page is the first, and next is
    // on because 1 < 3.
    QTest::newRow("first of three") << qint64(1) << qint64(3) << true << "1 / 3" << false << true;
    QTest::newRow("middle") << qint64(2) << qint64(3) << true << "2 / 3" << true << true;
    QTest::newRow("last") << qint64(3) << qint64(3) << true << "3 / 3" << true << false;
    // The pager shows only when there is more than one page, yet its text is still formatted.
    QTest::newRow("single page") << qint64(1) << qint64(1) << false << "1 / 1" << false << false;
    // Zero total pages still formats "1 / 0" as given. Next stays off because 1 is not below 0.
    QTest::newRow("no page at all") << qint64(1) << qint64(0) << false << "1 / 0" << false << false;
}

void StudentsRulesTest::pager()
{
    QFETCH(qint64, page);
    QFETCH(qint64, totalPages);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    QCOMPARE(students::showsPager(totalPages), shown);
    QCOMPARE(students::pagerText(page, totalPages), text);
    QCOMPARE(students::canGoPrevious(page), previous);
    QCOMPARE(students::canGoNext(page, totalPages), next);
}

void StudentsRulesTest::content_data()
{
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("hasPupils");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("expected");
    // The spinner appears only while loading with no pupils held.
    QTest::newRow("first load") << true << false << true << "spinner";
    // A reload with pupils already held keeps the current layout: the table when wide, cards
    // otherwise.
    QTest::newRow("reload keeps the table") << true << true << true << "table";
    QTest::newRow("reload keeps the cards") << true << true << false << "cards";
    // Once loading ends with no pupils, the result is "empty" whatever the width.
    QTest::newRow("nothing found") << false << false << false << "empty";
    QTest::newRow("wide list") << false << true << true << "table";
}

void StudentsRulesTest::content()
{
    QFETCH(bool, loading);
    QFETCH(bool, hasPupils);
    QFETCH(bool, wide);
    QFETCH(QString, expected);
    QCOMPARE(students::content(loading, hasPupils, wide), expected);
}

void StudentsRulesTest::entranceDelay_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("delay");
    // Delays grow by 65 ms per index, so index 4 gives 4 × 65 = 260. From index 5 on they stay at
    // 5 × 65 = 325.
    QTest::newRow("first at once") << 0 << 0;
    QTest::newRow("second") << 1 << 65;
    QTest::newRow("fifth") << 4 << 260;
    QTest::newRow("sixth capped") << 5 << 325;
    QTest::newRow("later capped") << 24 << 325;
}

void StudentsRulesTest::entranceDelay()
{
    QFETCH(int, index);
    QFETCH(int, delay);
    QCOMPARE(students::entranceDelayMs(index), delay);
}

void StudentsRulesTest::registrationSavedText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("text");
    // Only the type "reinscription" selects the re-registration wording; any other type, "autre"
    // included, gets the registration wording. Offline appends the pending-synchronisation clause.
    QTest::newRow("registration sent") << "inscription" << false << "Inscription enregistrée.";
    QTest::newRow("re-registration queued")
        << "reinscription" << true << "Réinscription enregistrée hors ligne : synchronisation en attente.";
    QTest::newRow("registration queued") << "inscription" << true
                                         << "Inscription enregistrée hors ligne : synchronisation en attente.";
    QTest::newRow("re-registration sent") << "reinscription" << false << "Réinscription enregistrée.";
    QTest::newRow("unknown type reads as registration") << "autre" << false << "Inscription enregistrée.";
}

void StudentsRulesTest::registrationSavedText()
{
    QFETCH(QString, type);
    QFETCH(bool, offline);
    QFETCH(QString, text);
    QCOMPARE(students::registrationSavedText(type, offline), text);
}

void StudentsRulesTest::initialRegistrationClass_data()
{
    QTest::addColumn<bool>("hasOwnClass");
    QTest::addColumn<bool>("classesLoaded");
    QTest::addColumn<qint64>("expected"); // 0: no class
    // The pupil's own class (id 9) wins whether or not classes are loaded. Without it the first
    // loaded class (id 3) is taken, and with neither the result is empty.
    QTest::newRow("own class wins") << true << true << qint64(9);
    QTest::newRow("own class, nothing loaded") << true << false << qint64(9);
    QTest::newRow("first loaded class") << false << true << qint64(3);
    QTest::newRow("no class anywhere") << false << false << qint64(0);
}

void StudentsRulesTest::initialRegistrationClass()
{
    QFETCH(bool, hasOwnClass);
    QFETCH(bool, classesLoaded);
    QFETCH(qint64, expected);
    const StudentSummary student =
        pupil(QStringLiteral("M-1"), hasOwnClass ? std::optional(schoolClass(9, QStringLiteral("CE1"))) : std::nullopt);
    const std::optional<qint64> chosen =
        students::initialRegistrationClass(student, classesLoaded ? kClasses : QList<SchoolClass>{});
    // value_or(0) turns an empty choice into 0, so one qint64 column covers both outcomes.
    QCOMPARE(chosen.value_or(0), expected);
}

void StudentsRulesTest::classLookups()
{
    // Both lookups match by id. Id 9 is unknown, so it gives no label and index -1, and an absent
    // id also gives -1.
    QCOMPARE(students::classLabelFor(4, kClasses).value_or(QString()), QStringLiteral("6e A"));
    QVERIFY(!students::classLabelFor(9, kClasses));
    QCOMPARE(students::classIndexOf(4, kClasses), 1);
    QCOMPARE(students::classIndexOf(9, kClasses), -1);
    QCOMPARE(students::classIndexOf(std::nullopt, kClasses), -1);
    // The class message is non-empty only when no class is selected. Any id, here 3, clears it.
    QCOMPARE(students::classMessage(std::nullopt), QStringLiteral("Sélectionnez une classe"));
    QCOMPARE(students::classMessage(3), QString());
}

void StudentsRulesTest::formMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The text is trimmed before the check, so empty or blank-only input (spaces and tabs) is
    // reported as required.
    QTest::newRow("empty") << ""
                           << "Champ obligatoire";
    QTest::newRow("blanks only") << " \t "
                                 << "Champ obligatoire";
    // Blanks around a real value do not count as missing, so no message is returned.
    QTest::newRow("padded value") << "  M-21 "
                                  << "";
}

void StudentsRulesTest::formMessages()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(students::requiredMessage(text), message);
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The moc include is required because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(StudentsRulesTest)
#include "test_students_rules.moc"
