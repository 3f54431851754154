/*
 * Checks the module catalogue that mvpModules() and moduleByKey() expose. It covers the exact key
 * and path sequence, a few accented texts, and that every key and icon name is distinct. It also
 * checks the first nine icons, which 1-based positions each role list unlocks through
 * isAllowedFor, and that grouped modules share one roles list. Lookups must return the catalogue
 * element itself and throw std::out_of_range for any key that is not an exact match. Many rows
 * hard-code positions 1 to 26, so reordering the catalogue means updating the key list, the
 * range() rows and the lookup positions together.
 */
#include "models/module_catalogue.h"

#include <QtCore/QSet>
#include <QtTest/QTest>
#include <stdexcept>

namespace {

// The positions (1-based, in catalogue order) that `roles` may open.
QList<int> allowedPositions(const QStringList &roles)
{
    // Positions are 1-based so that table rows read like catalogue numbers. For example,
    // ROLE_CANTINIER yields {2, 3} because canteen and canteen_billing sit at indices 1 and 2.
    // They are appended in catalogue order, so every expected list must be ascending.
    QList<int> positions;
    const QList<MvpModule> &modules = mvpModules();
    for (qsizetype i = 0; i < modules.size(); ++i) {
        if (modules.at(i).isAllowedFor(roles))
            positions.append(int(i) + 1);
    }
    return positions;
}

// Both ends are inclusive, so range(22, 25) gives 22, 23, 24, 25. When first > last the loop never
// runs and the list is empty.
QList<int> range(int first, int last)
{
    QList<int> positions;
    for (int i = first; i <= last; ++i)
        positions.append(i);
    return positions;
}

} // namespace

class TestModuleCatalogue : public QObject {
    Q_OBJECT

private slots:
    void keysAndPathsInOrder();
    void entriesAreDistinct();
    void namedIcons();
    void allowedModules_data();
    void allowedModules();
    void sharedRoleSets();
    void lookupByKey_data();
    void lookupByKey();
    void unknownKeysFail_data();
    void unknownKeysFail();
};

void TestModuleCatalogue::keysAndPathsInOrder()
{
    // QCOMPARE on string lists checks order as well as content, so moving a module fails here even
    // if nothing else changed.
    const QStringList expected{
        "contract_signature:/signature-contrat",
        "canteen:/api/canteen",
        "canteen_billing:/api/canteen/billing",
        "admissions:/api/admissions",
        "extracurricular_activities:/api/extracurricular-activities",
        "library:/api/library",
        "infirmary:/api/infirmary-visits",
        "parent_teacher_meetings:/api/parent-teacher-meetings",
        "orientation:/api/orientation-records",
        "student_documents:/api/student-documents",
        "notes:/api/notes",
        "report_cards:/api/report-cards",
        "attendance:/api/attendance",
        "teacher_presence:/api/teacher-presence",
        "sanctions:/api/sanctions",
        "timetable:/api/timetable",
        "course_content:/api/course-content",
        "resources:/api/resources",
        "payments:/api/payments",
        "fees:/api/fees",
        "cash:/api/cash/transactions",
        "transport:/api/transport",
        "announcements:/api/announcements",
        "messages:/api/messages",
        "notifications:/api/notifications",
        "notification_deliveries:/api/notification-deliveries",
    };
    QStringList actual;
    // Joining key and path with ':' lets one comparison cover both fields, and a failure message
    // shows which entry drifted.
    for (const MvpModule &module : mvpModules())
        actual.append(module.key + QLatin1Char(':') + module.path);
    QCOMPARE(actual, expected);

    // A few titles and subtitles carry typographic characters that are easy to lose.
    QCOMPARE(moduleByKey(QStringLiteral("parent_teacher_meetings")).title,
             QString::fromUtf8("Rendez-vous parents–enseignants"));
    QCOMPARE(moduleByKey(QStringLiteral("orientation")).subtitle,
             QString::fromUtf8("Projet, vœux, recommandations et décisions"));
    QCOMPARE(moduleByKey(QStringLiteral("announcements")).subtitle,
             QString::fromUtf8("Informations de l’établissement"));
    QCOMPARE(moduleByKey(QStringLiteral("notification_deliveries")).title, QStringLiteral("Diffusion multicanale"));
}

void TestModuleCatalogue::entriesAreDistinct()
{
    // Sets drop duplicates, so a size of 26 here means every one of the 26 entries has a distinct
    // key and a distinct icon name.
    QSet<QString> keys;
    QSet<QString> glyphs;
    for (const MvpModule &module : mvpModules()) {
        keys.insert(module.key);
        glyphs.insert(module.icon.name);
        QVERIFY2(!module.title.isEmpty() && !module.subtitle.isEmpty(), qPrintable(module.key));
        // Every module must list ROLE_ADMIN; this is why the admin rows below expect range(1, 26).
        QVERIFY2(module.roles.contains(QStringLiteral("ROLE_ADMIN")), qPrintable(module.key));
    }
    QCOMPARE(keys.size(), 26);
    QCOMPARE(glyphs.size(), 26);
}

void TestModuleCatalogue::namedIcons()
{
    using Style = MaterialIcon::Style;
    const QList<MaterialIcon> expected{
        {"draw", Style::Outlined},
        {"restaurant", Style::Outlined},
        {"receipt_long", Style::Outlined},
        {"how_to_reg", Style::Outlined},
        {"celebration", Style::Outlined},
        {"local_library", Style::Outlined},
        {"medical_services", Style::Outlined},
        {"event_available", Style::Outlined},
        {"explore", Style::Round},
    };
    // Only the first nine entries have their icon pinned; the whole MaterialIcon value, name and
    // style together, is compared at each index.
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(mvpModules().at(i).icon, expected.at(i));
}

void TestModuleCatalogue::allowedModules_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QList<int>>("positions");

    // With no role at all, no module opens.
    QTest::newRow("no role") << QStringList{} << QList<int>{};
    QTest::newRow("admin") << QStringList{"ROLE_ADMIN"} << range(1, 26);
    // Extra roles never narrow the result: ROLE_ADMIN alone already opens all 26.
    QTest::newRow("admin among others") << QStringList{"ROLE_ELEVE", "ROLE_ADMIN"} << range(1, 26);
    QTest::newRow("canteen staff") << QStringList{"ROLE_CANTINIER"} << QList<int>{2, 3};
    QTest::newRow("librarian") << QStringList{"ROLE_BIBLIOTHECAIRE"} << QList<int>{6};
    QTest::newRow("nurse") << QStringList{"ROLE_INFIRMIER"} << QList<int>{7};
    // ROLE_CHAUFFEUR opens transport, announcements, messages and notifications, positions 22 to
    // 25, but not notification_deliveries at 26.
    QTest::newRow("driver") << QStringList{"ROLE_CHAUFFEUR"} << range(22, 25);
    QTest::newRow("accountant") << QStringList{"ROLE_COMPTABLE"} << QList<int>{10, 19, 20, 21, 23, 24, 25};
    // Lists are joined with QList's + operator. For example, {4, 10, 11, 13, 14, 15, 16} +
    // range(22, 26) gives the twelve positions, still ascending as allowedPositions returns them.
    QTest::newRow("supervisor") << QStringList{"ROLE_SURVEILLANT"}
                                << QList<int>{4, 10, 11, 13, 14, 15, 16} + range(22, 26);
    QTest::newRow("teacher") << QStringList{"ROLE_ENSEIGNANT"} << QList<int>{8} + range(11, 18) + range(23, 25);
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"}
                            << QList<int>{3} + range(5, 13) + range(15, 20) + range(22, 25);
    QTest::newRow("pupil") << QStringList{"ROLE_ELEVE"} << QList<int>{5} + range(9, 13) + range(15, 20) + range(22, 25);
    // Roles add up: the canteen positions {2, 3} and the infirmary position {7} merge into {2, 3,
    // 7}.
    QTest::newRow("roles add up") << QStringList{"ROLE_CANTINIER", "ROLE_INFIRMIER"} << QList<int>{2, 3, 7};
    // Role matching is case-sensitive, so the lower-case spellings open nothing.
    QTest::newRow("lower case matches nothing") << QStringList{"role_admin", "role_parent"} << QList<int>{};
    QTest::newRow("unknown role") << QStringList{"ROLE_DIRECTEUR"} << QList<int>{};
}

void TestModuleCatalogue::allowedModules()
{
    QFETCH(QStringList, roles);
    // QTEST compares against the "positions" column of the current data row.
    QTEST(allowedPositions(roles), "positions");
}

void TestModuleCatalogue::sharedRoleSets()
{
    // Each group lists modules that must carry exactly the same roles; the first key of a group is
    // the reference for the others.
    const QStringList groups[] = {
        {"admissions", "notification_deliveries"},
        {"extracurricular_activities", "orientation"},
        {"notes", "attendance", "sanctions", "timetable"},
        {"report_cards", "course_content", "resources"},
        {"payments", "fees"},
        {"announcements", "messages", "notifications"},
    };
    for (const QStringList &group : groups) {
        const QStringList &first = moduleByKey(group.first()).roles;
        for (const QString &key : group) {
            // The value comparison catches differing contents; the pointer check below
            // additionally requires one shared storage block.
            QCOMPARE(moduleByKey(key).roles, first);
            // One list shared by the group, not copies of it.
            QCOMPARE(moduleByKey(key).roles.constData(), first.constData());
        }
    }
}

void TestModuleCatalogue::lookupByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("path");

    QTest::newRow("cash") << "cash" << 21 << "/api/cash/transactions";
    QTest::newRow("first") << "contract_signature" << 1 << "/signature-contrat";
    QTest::newRow("last") << "notification_deliveries" << 26 << "/api/notification-deliveries";
    // "notifications" is a prefix of "notification_deliveries", so this row proves lookup matches
    // whole keys rather than the first key that starts with the text.
    QTest::newRow("key that prefixes another") << "notifications" << 25 << "/api/notifications";
}

void TestModuleCatalogue::lookupByKey()
{
    QFETCH(QString, key);
    QFETCH(int, position);
    const MvpModule &module = ::moduleByKey(key);
    // Comparing addresses proves moduleByKey returns a reference into the catalogue rather than a
    // copy; position - 1 turns the 1-based row into an index.
    QCOMPARE(&module, &mvpModules().at(position - 1));
    QTEST(module.path, "path");
}

void TestModuleCatalogue::unknownKeysFail_data()
{
    QTest::addColumn<QString>("key");
    // The key is not in the catalogue at all, so lookup must throw even though the name looks
    // plausible.
    QTest::newRow("dedicated screen") << "activity_authorizations";
    // Lookup is exact: a case difference, a leading blank or an empty key must throw too, never
    // fall back to a near match.
    QTest::newRow("case differs") << "Cash";
    QTest::newRow("surrounding blank") << " cash";
    QTest::newRow("empty") << "";
}

void TestModuleCatalogue::unknownKeysFail()
{
    QFETCH(QString, key);
    // The check fails if nothing is thrown or if an exception of another type escapes.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, ::moduleByKey(key));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestModuleCatalogue)
#include "test_module_catalogue.moc"
