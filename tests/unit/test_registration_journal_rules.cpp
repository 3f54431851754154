// What the registration journal reads out of registration rows and conflicts.
#include "screens/students_screen/registration_journal_rules.h"
#include "services/offline_store.h"
#include "services/registration_conflict.h"

#include <QtTest/QtTest>

#include <optional>

using registrationjournal::SyncStatus;

// Lets addColumn and QFETCH carry an optional Json, so the summary rows can tell an absent
// registration apart from one that is present but null.
Q_DECLARE_METATYPE(std::optional<Json>)

class RegistrationJournalRulesTest : public QObject {
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void status_data();
    void status();
    void subtitle_data();
    void subtitle();
    void conflictLines();
    void decisionTexts();
};

// Each row pairs a registration with the summary expected for it. The registration may be a server
// row with nested student and class objects, a row kept on this device, or a queued request body
// that has only ids.
void RegistrationJournalRulesTest::summary_data()
{
    QTest::addColumn<std::optional<Json>>("registration");
    QTest::addColumn<QString>("expected");

    // Wraps the parsed text in an optional, so these rows reach registrationSummary the same way
    // the "no map" row does.
    const auto row = [](const char *text) { return std::optional<Json>(Json::parse(text)); };
    // An empty optional and a JSON null give the same text. A conflict with no server copy
    // therefore still gets a line.
    QTest::newRow("no map") << std::optional<Json>() << "Version serveur indisponible";
    QTest::newRow("null map") << std::optional<Json>(Json()) << "Version serveur indisponible";
    // A server row reads as last name, a space, first name, then a spaced dash and the class name.
    QTest::newRow("server row")
        << row(R"({"student": {"last_name": "Kone", "first_name": "Awa"}, "class": {"name": "CM2"}})")
        << "Kone Awa — CM2";
    // With no first name, no space is left between the last name and the dash.
    QTest::newRow("first name missing leaves no blank")
        << row(R"({"student": {"last_name": "Kone"}, "class": {"name": "CM2"}})") << "Kone — CM2";
    // Names are trimmed, and a null first name counts as missing.
    QTest::newRow("names padded")
        << row(R"({"student": {"last_name": "  Kone ", "first_name": null}, "class": {"name": "CM2"}})")
        << "Kone — CM2";
    // The "local:" id and the numeric student and class ids leave the text unchanged: only the
    // names are read.
    QTest::newRow("local row kept on this device")
        << row(R"({"id": "local:k1", "student": {"id": 4, "last_name": "Awa Kone"}, "class": {"id": 2, "name": "6e A"}})")
        << "Awa Kone — 6e A";
    // A queued body carries no objects, so the client_display_student and client_display_class
    // labels stand in for the names. Without them, the placeholders "Élève" and "Classe" are used.
    QTest::newRow("queued body with labels")
        << row(R"({"student_id": 4, "class_id": 2, "client_display_student": "Awa Kone", "client_display_class": "6e A"})")
        << "Awa Kone — 6e A";
    QTest::newRow("queued body without labels") << row(R"({"student_id": 4, "class_id": 2})") << "Élève — Classe";
    // Each half of the summary falls back on its own. Here the student still comes from the
    // object, while the nameless class takes its label.
    QTest::newRow("class object without name falls back to the label")
        << row(R"({"student": {"last_name": "Kone"}, "class": {"id": 2}, "client_display_class": "6e A"})")
        << "Kone — 6e A";
    QTest::newRow("null student and class") << row(R"({"student": null, "class": null})") << "Élève — Classe";
    // A number where an object would be counts as missing, so the label is used for the student
    // and the placeholder for the class.
    QTest::newRow("bare ids read like missing objects")
        << row(R"({"student": 4, "class": 2, "client_display_student": "Awa Kone"})") << "Awa Kone — Classe";
    // Labels that are empty or blank after trimming count as missing.
    QTest::newRow("blank labels") << row(R"({"client_display_student": "  ", "client_display_class": ""})")
                                  << "Élève — Classe";
}

void RegistrationJournalRulesTest::summary()
{
    QFETCH(std::optional<Json>, registration);
    QFETCH(QString, expected);
    QCOMPARE(registrationjournal::registrationSummary(registration), expected);
}

void RegistrationJournalRulesTest::status_data()
{
    // The JSON stays a plain string here and is parsed in status. The label and the icon name both
    // come from the one SyncStatus.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("icon");

    QTest::newRow("pending") << R"({"sync_status": "pending"})"
                             << "En attente"
                             << "cloud_upload";
    // A sync_error beside the status leaves the label and icon unchanged.
    QTest::newRow("review") << R"({"sync_status": "review", "sync_error": "x"})"
                            << "À vérifier"
                            << "warning";
    QTest::newRow("synced") << R"({"sync_status": "synced"})"
                            << "Synchronisée"
                            << "cloud_done";
    QTest::newRow("server row without status") << R"({"id": 3})"
                                               << "Synchronisée"
                                               << "cloud_done";
    // In these rows, a status that is missing, written in another case, or not a string reads as
    // synced. Server rows therefore need no sync_status.
    QTest::newRow("unknown status") << R"({"sync_status": "PENDING"})"
                                    << "Synchronisée"
                                    << "cloud_done";
    QTest::newRow("status not a text") << R"({"sync_status": 1})"
                                       << "Synchronisée"
                                       << "cloud_done";
}

void RegistrationJournalRulesTest::status()
{
    QFETCH(QString, row);
    QFETCH(QString, label);
    QFETCH(QString, icon);
    const SyncStatus status = registrationjournal::syncStatus(Json::parse(row.toStdString()));
    QCOMPARE(registrationjournal::statusLabel(status), label);
    QCOMPARE(registrationjournal::statusIcon(status), icon);
}

void RegistrationJournalRulesTest::subtitle_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("expected");

    // The subtitle is the date, " · ", then the label of the type.
    QTest::newRow("re-registration") << R"({"registration_date": "2024-09-02", "type": "reinscription"})"
                                     << "2024-09-02 · Réinscription";
    QTest::newRow("registration") << R"({"registration_date": "2024-09-02", "type": "inscription"})"
                                  << "2024-09-02 · Inscription";
    // The date is shown as it comes, with no parsing or reformatting. Any type other than
    // "reinscription" reads as "Inscription".
    QTest::newRow("date as it comes") << R"({"registration_date": "02/09/2024T10:00", "type": "autre"})"
                                      << "02/09/2024T10:00 · Inscription";
    // A missing or null date leaves nothing before the separator, so the subtitle begins with " ·
    // ".
    QTest::newRow("no date, no type") << R"({})"
                                      << " · Inscription";
    QTest::newRow("null date") << R"({"registration_date": null, "type": "reinscription"})"
                               << " · Réinscription";
}

void RegistrationJournalRulesTest::subtitle()
{
    QFETCH(QString, row);
    QFETCH(QString, expected);
    QCOMPARE(registrationjournal::rowSubtitle(Json::parse(row.toStdString())), expected);
}

void RegistrationJournalRulesTest::conflictLines()
{
    // serverLine summarises conflict.existing and localLine summarises localPayload, each behind
    // its prefix. The conflict has no existing row yet, and the payload has only ids.
    OfflineConflict conflict;
    conflict.localPayload = Json{{"student_id", 4}, {"class_id", 2}};
    QCOMPARE(registrationjournal::serverLine(conflict), QStringLiteral("Serveur : Version serveur indisponible"));
    QCOMPARE(registrationjournal::localLine(conflict), QStringLiteral("Local : Élève — Classe"));

    // Once a server row is present and the payload gains a student label, each line changes only
    // in the half that has data. The local class still falls back to "Classe".
    conflict.existing =
        Json::parse(R"({"id": 9, "student": {"last_name": "Kone", "first_name": "Awa"}, "class": {"name": "CM2"}})");
    conflict.localPayload["client_display_student"] = "Awa Kone";
    QCOMPARE(registrationjournal::serverLine(conflict), QStringLiteral("Serveur : Kone Awa — CM2"));
    QCOMPARE(registrationjournal::localLine(conflict), QStringLiteral("Local : Awa Kone — Classe"));

    // The heading puts the count in parentheses after the review label.
    QCOMPARE(registrationjournal::conflictHeading(2), QStringLiteral("À vérifier (2)"));
}

void RegistrationJournalRulesTest::decisionTexts()
{
    // Each conflict strategy has its own confirmation text.
    QCOMPARE(registrationjournal::successMessage(RegistrationConflictStrategy::keepServer),
             QStringLiteral("Version serveur conservée."));
    QCOMPARE(registrationjournal::successMessage(RegistrationConflictStrategy::mergeLocal),
             QStringLiteral("Informations locales fusionnées avec la version serveur."));
}

QTEST_GUILESS_MAIN(RegistrationJournalRulesTest)
#include "test_registration_journal_rules.moc"
