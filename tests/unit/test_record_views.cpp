// How a record of each module reads on its card and in the wide table, and the list model that
// serves those views to the record list.
#include "screens/module_list/module_record_model.h"
#include "screens/module_list/record_view.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Builds the fixture records for the model tests straight from literal JSON text. It returns the
// parsed value itself, not an optional, so callers pass only literals known to parse.
Json parsed(const char *text)
{
    return Json::parse(text);
}

// Raw literals stay out of macros: moc's preprocessor misreads them there.
QString text(const char *utf8)
{
    // Converting through UTF-8 keeps the accented letters of the literals, and the QString result
    // supports arg(), which the data rows use to splice the shared student member into their
    // records.
    return QString::fromUtf8(utf8);
}

// Marker for a view that has no value at all. It is kept apart from the empty string so that the
// timetable row can tell an empty value from none.
const QString kNone = QStringLiteral("<none>");

QString valueText(const RecordView &view)
{
    // Flattens the optional value into one comparable string: a present value, even an empty one,
    // comes out as itself, and an absent one as kNone.
    return view.value.value_or(kNone);
}

} // namespace

// Qt Test case: each private slot is a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class RecordViewsTest : public QObject {
    Q_OBJECT

private slots:
    void viewFor_data();
    void viewFor();
    void helpers_data();
    void helpers();
    void modelServesViewsByRole();
    void reloadKeepsTheRowsOfKeptRecords_data();
    void reloadKeepsTheRowsOfKeptRecords();
    void modelUnreadOnlyWhenExactlyFalse_data();
    void modelUnreadOnlyWhenExactlyFalse();
    void modelComputesOnlyTheRowsAskedFor();
};

// Table of module keys and raw records with the title, details and value recordview::viewFor must
// give. Details lines are joined with newlines and fields with ' • '. The sparse rows show that a
// missing member leaves an empty field while its separator stays in place.
void RecordViewsTest::viewFor_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("value"); // kNone: the view has no value

    // Shared student member spliced in with %1. It yields 'Ana Diop', first name then last name,
    // as the title or the start of the details.
    const QString ana = text(R"("student": {"first_name": "Ana", "last_name": "Diop"})");

    QTest::newRow("grade") << "notes"
                           << text(R"({%1, "subject": {"name": "Maths"}, "evaluation_date": "2024-03-02",
                              "evaluation_type": "Devoir", "period": "T1", "score": 15.5})")
                                  .arg(ana)
                           << "Maths"
                           << "Ana Diop • 2024-03-02\nDevoir T1"
                           << "15.5";
    // With neither subject nor score the title falls back on a fixed word. The separators stay
    // around the empty date, type and period, and a null score shows as a dash.
    QTest::newRow("grade without subject nor score")
        << "notes" << text(R"({"score": null})") << QStringLiteral("Évaluation") << QStringLiteral(" • \n ") << "-";
    // A document without a version reads v1 with an empty file name. The visibility code is
    // translated: 'family' becomes Famille here and 'staff' becomes Personnel in the next row.
    QTest::newRow("document without version")
        << "student_documents" << text(R"({"category": "Santé", "visibility": "family"})")
        << QStringLiteral("Document privé") << QStringLiteral(" • Santé\nv1 • ") << "Famille";
    QTest::newRow("document with version")
        << "student_documents"
        << text(R"({"title": "Carnet", "version": {"number": 3, "filename": "c.pdf"}, "visibility": "staff"})")
        << "Carnet" << QStringLiteral(" • \nv3 • c.pdf") << "Personnel";
    // The average 14.25 is shown as written after 'Moy.', and the missing rank is shown as a dash
    // on the second value line.
    QTest::newRow("report card") << "report_cards"
                                 << text(R"({%1, "period": "T2", "academic_year": "2023-2024", "appreciation": "Bien",
                              "average": 14.25})")
                                        .arg(ana)
                                 << "Ana Diop" << QStringLiteral("T2 • 2023-2024\nBien") << "Moy. 14.25\nRang -";
    // Attendance views carry no value; the second details line shows the subject name.
    QTest::newRow("attendance falls back on the subject")
        << "attendance" << text(R"({%1, "date": "2024-01-08", "state": "absent", "subject": {"name": "SVT"}})").arg(ana)
        << "Ana Diop" << QStringLiteral("2024-01-08 • absent\nSVT") << kNone;
    QTest::newRow("sanction with hours")
        << "sanctions"
        << text(R"({%1, "type": "Retenue", "date": "2024-02-01", "reason": "Retard", "hours": 2})").arg(ana)
        << QStringLiteral("Retenue — Ana Diop") << QStringLiteral("2024-02-01 • Retard") << "2 h";
    QTest::newRow("sanction without hours")
        << "sanctions" << text(R"({"hours": null})") << QStringLiteral("Sanction — ") << QStringLiteral(" • ") << kNone;
    // The timetable view has a value even without a room. That value is the empty string, which
    // valueText keeps apart from kNone.
    QTest::newRow("timetable without room: an empty value, not none")
        << "timetable" << text(R"({"day": "Lundi", "starts_at": "08:00", "ends_at": "09:00",
                              "group_class": {"name": "6e A"}, "teacher": {"first_name": "Awa"}})")
        << "Cours" << QStringLiteral("Lundi • 08:00–09:00\n6e A • Awa") << "";
    // With no day or times the first line still reads ' • –': the separator and the dash between
    // start and end survive.
    QTest::newRow("timetable with room") << "timetable"
                                         << text(R"({"subject": {"name": "Histoire"}, "room": {"name": "B12"}})")
                                         << "Histoire" << QStringLiteral(" • –\n • ") << "B12";
    QTest::newRow("course content without homework")
        << "course_content" << text(R"({"subject": {"name": "Maths"}, "course_date": "2024-03-04"})") << "Cours"
        << QStringLiteral("Maths • 2024-03-04\nDevoir : Aucun") << kNone;
    QTest::newRow("resource falls back on its address")
        << "resources" << text(R"({"title": "Fiche", "url": "https://x.test/f.pdf"})") << "Fiche"
        << QStringLiteral(" • \nhttps://x.test/f.pdf") << kNone;
    // The text '15000' is read as a number and grouped by thousands with a space, giving 15 000.
    // The missing receipt number shows as a dash.
    QTest::newRow("payment amount as text")
        << "payments" << text(R"({%1, "date": "2024-01-10", "mode": "cash", "amount": "15000"})").arg(ana) << "Ana Diop"
        << QStringLiteral("2024-01-10 • cash\nReçu -") << QStringLiteral("15 000");
    // 2500.5 is given two decimals and grouped, giving 2 500.50. With no student the title is
    // empty.
    QTest::newRow("payment amount with a fraction")
        << "payments" << text(R"({"amount": 2500.5, "receipt_number": "R-9"})") << "" << QStringLiteral(" • \nReçu R-9")
        << QStringLiteral("2 500.50");
    // Text that is not a number, like a missing amount in the next row, gives 0.
    QTest::newRow("payment amount not a number")
        << "payments" << text(R"({"amount": "gratuit"})") << "" << QStringLiteral(" • \nReçu -") << "0";
    QTest::newRow("payment without amount")
        << "payments" << QStringLiteral("{}") << "" << QStringLiteral(" • \nReçu -") << "0";
    QTest::newRow("fee without due date") << "fees" << text(R"({"amount": 1234567})") << "Frais scolaire"
                                          << QStringLiteral("Échéance : non définie") << QStringLiteral("1 234 567");
    // The type 'depense' becomes Dépense and the amount gets the minus sign U+2212 rather than an
    // ASCII hyphen, so 5000 reads −5 000. Without a category the title is a fixed word, and the
    // empty mode adds no field. In the next row the category is the title, 'momo' is added after
    // Recette with another ' • ', and the amount gets a plus.
    QTest::newRow("cash expense") << "cash"
                                  << text(R"({"type": "depense", "amount": 5000, "date": "2024-02-02", "mode": "",
                              "reference": "F-12"})")
                                  << QStringLiteral("Mouvement de caisse")
                                  << QStringLiteral("2024-02-02 • Dépense\nF-12") << QStringLiteral("\u22125 000");
    QTest::newRow("cash income with mode")
        << "cash" << text(R"({"type": "recette", "category": "Frais", "amount": 5000, "date": "2024-02-02",
                              "mode": "momo", "description": "Inscription"})")
        << "Frais" << QStringLiteral("2024-02-02 • Recette • momo\nInscription") << QStringLiteral("+5 000");
    // A subject that is not blank is the title exactly, spaces kept. A blank one gives 'Message
    // de' followed by the sender's full name.
    QTest::newRow("message with subject kept as typed")
        << "messages" << text(R"({"subject": " Réunion ", "sender": {"first_name": "Awa"},
                                            "sent_at": "2024-03-01", "content": "Bonjour"})")
        << QStringLiteral(" Réunion ") << QStringLiteral("Awa • 2024-03-01\nBonjour") << kNone;
    QTest::newRow("message with a blank subject")
        << "messages" << text(R"({"subject": "   ", "sender": {"first_name": "Awa", "last_name": "Ba"}})")
        << QStringLiteral("Message de Awa Ba") << QStringLiteral("Awa Ba • \n") << kNone;
    QTest::newRow("notification without deliveries")
        << "notifications" << text(R"({"created_at": "2024-03-01", "message": "Conseil", "deliveries": []})")
        << "Notification" << QStringLiteral("2024-03-01\nConseil") << kNone;
    // Each delivery adds 'Channel: Status' to a third details line, the deliveries joined by ' •
    // '. Here email is shown as Email, failed becomes Échec and delivered becomes Livrée.
    QTest::newRow("notification with deliveries")
        << "notifications" << text(R"({"title": "Conseil", "created_at": "2024-03-01", "message": "Lundi",
                              "deliveries": [{"channel": "email", "status": "failed"},
                                             {"channel": "internal", "status": "delivered"}]})")
        << "Conseil" << QStringLiteral("2024-03-01\nLundi\nEmail: Échec • Quillmar: Livrée") << kNone;
    // With neither destination nor error, the second line reads a fixed text for the missing
    // destination, then the update date. The channel sms is shown as SMS and the status sent as
    // Envoyée.
    QTest::newRow("delivery without last error")
        << "notification_deliveries"
        << text(R"({"recipient": {"identifier": "P123"}, "channel": "sms", "status": "sent",
                              "updated_at": "2024-03-01"})")
        << "Notification" << QStringLiteral("P123 • SMS\nDestination indisponible • 2024-03-01")
        << QStringLiteral("Envoyée");
    // Codes without a label (telegram, bounced) are shown raw. The last error adds a third line,
    // and the second line keeps a trailing ' • ' because updated_at is absent.
    QTest::newRow("delivery with last error")
        << "notification_deliveries" << text(R"({"title": "Rappel", "recipient": {"name": "Awa"}, "channel": "telegram",
                              "destination": "+221", "status": "bounced", "last_error": "timeout"})")
        << "Rappel" << QStringLiteral("Awa • telegram\n+221 • \ntimeout") << "bounced";
    // For a key with no dedicated view, the title is the key with underscores turned into spaces.
    // The details are a compact rendering of the whole record in its original member order, with
    // strings unquoted and 5.0 kept with its fraction.
    QTest::newRow("a module without a view keeps the record's order")
        << "canteen_billing" << text(R"({"zeta": 1, "alpha": {"b": [1, "x"], "a": null}, "amount": 5.0})")
        << "canteen billing" << QStringLiteral("{zeta: 1, alpha: {b: [1, x], a: null}, amount: 5.0}") << kNone;
}

void RecordViewsTest::viewFor()
{
    QFETCH(QString, key);
    QFETCH(QString, record);
    QFETCH(QString, title);
    QFETCH(QString, details);
    QFETCH(QString, value);
    // json::parse returns an optional, so a row whose record does not parse fails at QVERIFY
    // before the view is built.
    const std::optional<Json> parsedRecord = json::parse(record.toUtf8());
    QVERIFY(parsedRecord);
    const RecordView view = recordview::viewFor(key, *parsedRecord);
    QCOMPARE(view.title, title);
    QCOMPARE(view.details, details);
    QCOMPARE(valueText(view), value);
}

// Rows for the small recordview helpers. The helper column names the function that helpers()
// dispatches to, and the input is JSON text.
void RecordViewsTest::helpers_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("person from names") << "person"
                                       << R"({"first_name": "Ana", "last_name": "Diop"})"
                                       << "Ana Diop";
    // person ignores a name that is blank after trimming and joins the rest. Only when no name is
    // left does it try identifier, then matricule. A name that is not a string, such as 12, counts
    // as missing.
    QTest::newRow("person skips a blank name") << "person"
                                               << R"({"first_name": "  ", "last_name": "Diop", "identifier": "E1"})"
                                               << "Diop";
    QTest::newRow("person falls back on the identifier")
        << "person"
        << R"({"first_name": "", "last_name": 12, "identifier": "E1", "matricule": "M7"})"
        << "E1";
    QTest::newRow("person falls back on the matricule") << "person"
                                                        << R"({"first_name": " ", "last_name": " ", "matricule": "M7"})"
                                                        << "M7";
    QTest::newRow("person of nothing") << "person"
                                       << R"({})"
                                       << "";
    // A JSON string instead of an object gives an empty name.
    QTest::newRow("person of a text") << "person"
                                      << R"("Ana")"
                                      << "";
    QTest::newRow("label") << "label"
                           << R"({"name": "6e A"})"
                           << "6e A";
    QTest::newRow("label without name") << "label"
                                        << R"({"id": 3})"
                                        << "";
    // personName prefers name over identifier and falls back on the word Destinataire, also for a
    // value that is not an object.
    QTest::newRow("recipient by name") << "personName"
                                       << R"({"name": "Awa", "identifier": "P1"})"
                                       << "Awa";
    QTest::newRow("recipient by identifier") << "personName"
                                             << R"({"identifier": "P1"})"
                                             << "P1";
    QTest::newRow("recipient unknown") << "personName"
                                       << R"({})"
                                       << "Destinataire";
    QTest::newRow("recipient not a map") << "personName"
                                         << R"(null)"
                                         << "Destinataire";
    // channelLabel gives known channel codes their display casing and returns empty for null.
    QTest::newRow("channel push") << "channelLabel"
                                  << R"("push")"
                                  << "Push";
    QTest::newRow("channel whatsapp") << "channelLabel"
                                      << R"("whatsapp")"
                                      << "WhatsApp";
    QTest::newRow("channel missing") << "channelLabel"
                                     << R"(null)"
                                     << "";
    QTest::newRow("status queued") << "statusLabel"
                                   << R"("queued")"
                                   << "En attente";
    QTest::newRow("status processing") << "statusLabel"
                                       << R"("processing")"
                                       << "En cours";
    QTest::newRow("status skipped") << "statusLabel"
                                    << R"("skipped")"
                                    << "Ignorée";
    // deliverySummary skips array items that are not objects and opens with a newline, so it can
    // be appended to details as a line of its own. Given an object instead of an array, it returns
    // the empty string.
    QTest::newRow("summary skips entries that are not maps") << "deliverySummary"
                                                             << R"([{"channel": "push", "status": "queued"}, 3])"
                                                             << "\nPush: En attente";
    QTest::newRow("summary of a map") << "deliverySummary"
                                      << R"({"channel": "push"})"
                                      << "";
    QTest::newRow("module label") << "moduleLabel"
                                  << R"("notification_deliveries")"
                                  << "notification deliveries";
}

// Dispatches on the helper name. moduleLabel takes a key as QString, so its JSON input is expected
// to be a string and is converted first.
void RecordViewsTest::helpers()
{
    QFETCH(QString, helper);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const std::optional<Json> value = json::parse(input.toUtf8());
    QVERIFY(value);
    QString actual;
    if (helper == QLatin1String("person"))
        actual = recordview::person(*value);
    else if (helper == QLatin1String("label"))
        actual = recordview::label(*value);
    else if (helper == QLatin1String("personName"))
        actual = recordview::personName(*value);
    else if (helper == QLatin1String("channelLabel"))
        actual = recordview::channelLabel(*value);
    else if (helper == QLatin1String("statusLabel"))
        actual = recordview::statusLabel(*value);
    else if (helper == QLatin1String("deliverySummary"))
        actual = recordview::deliverySummary(*value);
    else if (helper == QLatin1String("moduleLabel"))
        actual = recordview::moduleLabel(json::toQString(value->get<std::string>()));
    else
        QFAIL("unknown helper");
    QCOMPARE(actual, expected);
}

// Checks the roles, signals and record accessors of the model across several loads.
void RecordViewsTest::modelServesViewsByRole()
{
    ModuleRecordModel model;
    QSignalSpy counted(&model, &ModuleRecordModel::countChanged);
    QSignalSpy module(&model, &ModuleRecordModel::moduleChanged);
    // The first load changes both the count (0 to 2) and the module, so each signal fires once;
    // the icon name and style follow the module key.
    model.setRecords(QStringLiteral("notes"),
                     {parsed(R"({"student": {"first_name": "Ana"}, "evaluation_date": "2024-03-02",
                                 "evaluation_type": "Devoir", "period": "T1", "score": 12})"),
                      parsed(R"({"subject": {"name": "SVT"}})")});
    QCOMPARE(model.count(), 2);
    QCOMPARE(counted.count(), 1);
    QCOMPARE(module.count(), 1);
    QCOMPARE(model.iconName(), QStringLiteral("grade"));
    QCOMPARE(model.iconStyle(), QStringLiteral("outlined"));

    const QHash<int, QByteArray> roles = model.roleNames();
    // Roles are looked up by their QML names, so the test does not depend on their numbers; an
    // unknown name gives -1.
    const auto role = [&](const QByteArray &name) { return roles.key(name, -1); };
    const QModelIndex first = model.index(0);
    QCOMPARE(model.data(first, role("title")).toString(), QStringLiteral("Évaluation"));
    QCOMPARE(model.data(first, role("details")).toString(), QStringLiteral("Ana • 2024-03-02\nDevoir T1"));
    // tableDetails is the details text on one line, with the newline replaced by ' · ' for the
    // wide table.
    QCOMPARE(model.data(first, role("tableDetails")).toString(), QStringLiteral("Ana • 2024-03-02 · Devoir T1"));
    QCOMPARE(model.data(first, role("value")).toString(), QStringLiteral("12"));
    QCOMPARE(model.data(first, role("hasValue")).toBool(), true);
    // entered stays false until markEntered is called for the row.
    QCOMPARE(model.data(model.index(1), role("entered")).toBool(), false);
    QCOMPARE(model.record(1)["subject"]["name"], "SVT");
    // recordAt hands the record to QML as nested QVariant maps. A row past the end gives a null
    // QVariant rather than failing.
    QCOMPARE(model.recordAt(1).toMap().value(QStringLiteral("subject")).toMap().value(QStringLiteral("name")),
             QVariant(QStringLiteral("SVT")));
    QVERIFY(model.recordAt(2).isNull());

    // Same module and size: the rows change in place, without a notification of the count.
    model.setRecords(QStringLiteral("notes"), {parsed("{}"), parsed("{}")});
    QCOMPARE(counted.count(), 1);
    QCOMPARE(module.count(), 1);
    // The title is the fallback word because both new records are empty objects, so the view was
    // rebuilt from the new content.
    QCOMPARE(model.data(model.index(0), role("title")).toString(), QStringLiteral("Évaluation"));

    // A module without a value and a key outside the catalogue.
    model.setRecords(QStringLiteral("attendance"), {parsed("{}")});
    // Attendance views have no value, so hasValue is false and the value role returns an empty
    // QString rather than a placeholder.
    QCOMPARE(model.data(model.index(0), role("hasValue")).toBool(), false);
    QCOMPARE(model.data(model.index(0), role("value")).toString(), QString());
    // An unknown key with no records empties the model and clears the icon. Data for an index
    // outside the rows is an invalid QVariant.
    model.setRecords(QStringLiteral("no_such_module"), {});
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.iconName(), QString());
    QVERIFY(!model.data(model.index(0), role("title")).isValid());
}

// Only a JSON boolean false marks a notification unread. Absent, null, the text 'false' and 0 all
// read as not unread.
void RecordViewsTest::modelUnreadOnlyWhenExactlyFalse_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("unread");
    QTest::newRow("false") << R"({"is_read": false})" << true;
    QTest::newRow("true") << R"({"is_read": true})" << false;
    QTest::newRow("absent") << R"({})" << false;
    QTest::newRow("null") << R"({"is_read": null})" << false;
    QTest::newRow("text false") << R"({"is_read": "false"})" << false;
    QTest::newRow("zero") << R"({"is_read": 0})" << false;
}

void RecordViewsTest::modelUnreadOnlyWhenExactlyFalse()
{
    QFETCH(QString, record);
    QFETCH(bool, unread);
    ModuleRecordModel model;
    model.setRecords(QStringLiteral("notifications"), {*json::parse(record.toUtf8())});
    QCOMPARE(model.data(model.index(0), ModuleRecordModel::UnreadRole).toBool(), unread);
}

// Loads 5000 records and checks that views are built lazily. None exists after setRecords, and one
// exists after reading two roles of row 4321, since both roles come from the same cached view.
void RecordViewsTest::modelComputesOnlyTheRowsAskedFor()
{
    QList<Json> records;
    for (int i = 0; i < 5000; ++i)
        records.append(Json{{"title", "N" + std::to_string(i)}, {"message", "Ligne"}});
    ModuleRecordModel model;
    model.setRecords(QStringLiteral("notifications"), std::move(records));
    QCOMPARE(model.rowCount(), 5000);
    QCOMPARE(model.computedViews(), 0);
    QCOMPARE(model.data(model.index(4321), ModuleRecordModel::TitleRole).toString(), QStringLiteral("N4321"));
    // The record has no created_at, so the first details line is empty, hence the newline before
    // the message.
    QCOMPARE(model.data(model.index(4321), ModuleRecordModel::DetailsRole).toString(), QStringLiteral("\nLigne"));
    QCOMPARE(model.computedViews(), 1);
    // New records forget the old views.
    model.setRecords(QStringLiteral("notifications"), {Json{{"title", "Seule"}}});
    // setRecords drops the cached views, so the count returns to 0 before the single new row is
    // read.
    QCOMPARE(model.computedViews(), 0);
    QCOMPARE(model.data(model.index(0), ModuleRecordModel::TitleRole).toString(), QStringLiteral("Seule"));
}

// Each row gives the records before and after a reload and, for each resulting row, whether it
// kept its entered state. The rows show records matched by id, where an id of another JSON type is
// another id. Without an id they are matched by content, and each old record is matched only once,
// so the second {title A} is new.
void RecordViewsTest::reloadKeepsTheRowsOfKeptRecords_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Per row after the reload: 1 when the row is one that was kept (its entrance already played).
    QTest::addColumn<QString>("kept");
    QTest::newRow("new record first") << text(R"([{"id": 1}, {"id": 2}])")
                                      << text(R"([{"id": 3}, {"id": 1}, {"id": 2}])") << "011";
    QTest::newRow("record gone") << text(R"([{"id": 1}, {"id": 2}, {"id": 3}])") << text(R"([{"id": 1}, {"id": 3}])")
                                 << "11";
    QTest::newRow("reordered") << text(R"([{"id": 1}, {"id": 2}, {"id": 3}])")
                               << text(R"([{"id": 3}, {"id": 1}, {"id": 2}])") << "111";
    QTest::newRow("edited") << text(R"([{"id": 1, "title": "A"}, {"id": 2}])")
                            << text(R"([{"id": 1, "title": "B"}, {"id": 2}])") << "11";
    QTest::newRow("without id, by content") << text(R"([{"title": "A"}, {"title": "B"}])")
                                            << text(R"([{"title": "B"}, {"title": "A"}, {"title": "A"}])") << "110";
    QTest::newRow("an id as text is another id") << text(R"([{"id": 1}])") << text(R"([{"id": "1"}])") << "0";
    QTest::newRow("all gone") << text(R"([{"id": 1}, {"id": 2}])") << text("[]") << "";
}

// Loads the first list and marks every row entered, then reloads. The reload must move, insert or
// remove rows rather than reset the model. Rows must hold the new records in order, and only
// matched rows may keep entered.
void RecordViewsTest::reloadKeepsTheRowsOfKeptRecords()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, kept);
    const auto records = [](const QString &array) {
        QList<Json> list;
        for (const Json &record : Json::parse(array.toStdString()))
            list.append(record);
        return list;
    };
    ModuleRecordModel model;
    // The tester watches every signal the model emits during the test and fails it through QtTest
    // when row changes break the item-model rules.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRecords(QStringLiteral("notifications"), records(before));
    for (int row = 0; row < model.count(); ++row)
        model.markEntered(row);
    // The spy starts after the first load, so it counts only a reset caused by the reload.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setRecords(QStringLiteral("notifications"), records(after));
    QCOMPARE(reset.count(), 0);
    const QList<Json> expected = records(after);
    QCOMPARE(model.count(), expected.size());
    const int entered = model.roleNames().key("entered");
    QString found;
    for (int row = 0; row < model.count(); ++row) {
        QCOMPARE(model.record(row), expected.at(row));
        // An edited record is seen anew, not through the view of its former content.
        QCOMPARE(model.data(model.index(row), ModuleRecordModel::TitleRole).toString(),
                 json::toQString(expected.at(row).value("title", std::string("Notification"))));
        // Builds one digit per row to compare with the kept column, for example '011' when a new
        // record is inserted first.
        found.append(model.data(model.index(row), entered).toBool() ? QLatin1Char('1') : QLatin1Char('0'));
    }
    QCOMPARE(found, kept);
}

QTEST_GUILESS_MAIN(RecordViewsTest)
#include "test_record_views.moc"
