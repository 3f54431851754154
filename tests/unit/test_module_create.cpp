// Creating records: who may create in which module, the body each module posts, the form's
// fields, and the dialog's state against a loopback server (loading, saving, queued, failures).
#include "screens/module_create/module_create_dialog_state.h"
#include "screens/module_create/module_create_form.h"
#include "screens/module_create/module_creation.h"
#include "screens/module_create/record_body.h"
#include "services/json.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

using recordbody::FormValues;

// Callers pass only literal JSON text, and the parse result is dereferenced without a check.
Json parsed(const char *text)
{
    return *json::parse(QByteArray(text));
}

QString dumped(const Json &value)
{
    return QString::fromUtf8(json::dump(value));
}

// Any non-null value that is not stored as an integer is reported as "decimal". This tells 15
// apart from 15.0, which dump differently and are typed differently.
QString kindOf(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("null");
    return value.is_number_integer() ? QStringLiteral("integer") : QStringLiteral("decimal");
}

// Wraps the pupil list in a one-page envelope whose total_items equals the list size, like the
// server's paged answers.
Json studentsAnswer(const Json &students)
{
    return Json{{"data", students},
                {"meta", {{"pagination", {{"page", 1}, {"total_pages", 1}, {"total_items", students.size()}}}}}};
}

// The second pupil has no class, which later appears as "Sans classe" in its label.
const Json kTwoPupils = Json::parse(R"([
    {"id": 11, "matricule": "M-11", "last_name": "Diallo", "first_name": "Awa", "class": {"id": 3, "name": "6e A"}},
    {"id": 12, "matricule": "M-12", "last_name": "Diop", "first_name": "Moussa"}])");

// A dialog state over a signed-in session whose server answers the two lists.
struct Dialog {
    // Replies are registered before start() is called in loaded(). The default fees include one
    // entry with only a type, so the label fallback is exercised.
    explicit Dialog(const QString &key, Json students = kTwoPupils,
                    Json fees = Json::parse(R"([{"id": 4, "name": "Scolarité"}, {"id": 5, "type": "cantine"}])"))
    {
        s.fixture.server.answer("/api/students", FakeReply::json(200, studentsAnswer(students)));
        s.fixture.server.answer("/api/reference-data", FakeReply::ok(Json{{"fees", fees}}));
        state.setSession(&s.session);
        state.setModuleKey(key);
    }

    // Returns false if loading has not ended within test::kWaitMs, so a QVERIFY on it fails
    // instead of hanging.
    bool loaded()
    {
        state.start();
        return QTest::qWaitFor([this] { return !state.loading(); }, test::kWaitMs);
    }

    // Declared before state, so the session is built first and destroyed after the state that
    // keeps a pointer to it.
    SessionFixture s{SessionFixture::State::SignedIn, {QStringLiteral("ROLE_ADMIN")}};
    ModuleCreateDialogState state;
};

} // namespace

class ModuleCreateTest : public QObject {
    Q_OBJECT

private slots:
    void whoMayCreate_data();
    void whoMayCreate();
    void amounts_data();
    void amounts();
    void hours_data();
    void hours();
    void dates_data();
    void dates();
    void requiredFields_data();
    void requiredFields();
    void feeLabels_data();
    void feeLabels();
    void bodies_data();
    void bodies();
    void formByModule_data();
    void formByModule();

    void loadsPupilsAndFeesTogether();
    void emptyListsChooseNothing();
    void cashLoadsNothing();
    void loadFailureShowsItsMessage();
    void saveEnds_data();
    void saveEnds();
    void saveRefusedWhileNotReady();
};

void ModuleCreateTest::whoMayCreate_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("allowed");
    const QStringList accountant{"ROLE_COMPTABLE"};
    const QStringList supervisor{"ROLE_SURVEILLANT"};
    const QStringList teacher{"ROLE_ENSEIGNANT"};
    const QStringList admin{"ROLE_ADMIN"};
    QTest::newRow("accountant: payments") << "payments" << accountant << true;
    QTest::newRow("accountant: cash") << "cash" << accountant << true;
    QTest::newRow("accountant: no sanctions") << "sanctions" << accountant << false;
    QTest::newRow("accountant: no grades") << "notes" << accountant << false;
    QTest::newRow("supervisor: sanctions") << "sanctions" << supervisor << true;
    QTest::newRow("supervisor: roll calls") << "attendance" << supervisor << true;
    QTest::newRow("supervisor: no grades") << "notes" << supervisor << false;
    QTest::newRow("supervisor: no payments") << "payments" << supervisor << false;
    QTest::newRow("teacher: grades") << "notes" << teacher << true;
    QTest::newRow("teacher: roll calls") << "attendance" << teacher << true;
    QTest::newRow("teacher: no sanctions") << "sanctions" << teacher << false;
    QTest::newRow("parent: nothing") << "notes" << QStringList{"ROLE_PARENT"} << false;
    QTest::newRow("no roles: nothing") << "attendance" << QStringList{} << false;
    // addRow formats each row name with the key, giving one admin row per module that admins may
    // create in.
    for (const char *key : {"notes", "attendance", "sanctions", "payments", "cash"})
        QTest::addRow("admin: %s", key) << key << admin << true;
    // Even ROLE_ADMIN cannot create in messages, and adding a library role does not open library
    // either: creation is keyed by module, not just by role.
    QTest::newRow("admin: messages never") << "messages" << admin << false;
    QTest::newRow("admin: unknown never") << "library" << QStringList{"ROLE_ADMIN", "ROLE_BIBLIOTHECAIRE"} << false;
    // Both the module key and the role names are matched case-sensitively.
    QTest::newRow("key case matters") << "Cash" << admin << false;
    QTest::newRow("role case matters") << "cash" << QStringList{"role_admin"} << false;
}

void ModuleCreateTest::whoMayCreate()
{
    QFETCH(QString, key);
    QFETCH(QStringList, roles);
    QFETCH(bool, allowed);
    QCOMPARE(canCreateModule(key, roles), allowed);
}

void ModuleCreateTest::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("kind");
    // Either a comma or a point is taken as the decimal mark, and the JSON always uses a point.
    // "12.50" comes out as 12.5 because it is stored as a number.
    QTest::newRow("comma decimal") << "12,5"
                                   << "12.5"
                                   << "decimal";
    QTest::newRow("point decimal") << "12.50"
                                   << "12.5"
                                   << "decimal";
    // Integer text stays an integer after trimming, while "15,0" stays a decimal 15.0: the stored
    // type follows how the amount was written.
    QTest::newRow("whole") << "15"
                           << "15"
                           << "integer";
    QTest::newRow("whole with blanks") << "  15000 "
                                       << "15000"
                                       << "integer";
    QTest::newRow("negative comma") << "-2,25"
                                    << "-2.25"
                                    << "decimal";
    QTest::newRow("written as decimal") << "15,0"
                                        << "15.0"
                                        << "decimal";
    // Twenty nines exceed the largest 64-bit integer (about 9.22e18), so the amount falls back to
    // a double and dumps as 1e+20.
    QTest::newRow("too large for an integer") << "99999999999999999999"
                                              << "1e+20"
                                              << "decimal";
    QTest::newRow("no number") << "abc"
                               << "null"
                               << "null";
    QTest::newRow("empty") << ""
                           << "null"
                           << "null";
    // Digit grouping with a space, repeated separators, and the words inf or nan all yield null
    // rather than a partial or non-finite number.
    QTest::newRow("grouped digits") << "1 000"
                                    << "null"
                                    << "null";
    QTest::newRow("two separators") << "1,2,3"
                                    << "null"
                                    << "null";
    QTest::newRow("infinity") << "inf"
                              << "null"
                              << "null";
    QTest::newRow("not a number") << "nan"
                                  << "null"
                                  << "null";
}

void ModuleCreateTest::amounts()
{
    QFETCH(QString, text);
    QFETCH(QString, json);
    QFETCH(QString, kind);
    const Json value = recordbody::amount(text);
    QCOMPARE(dumped(value), json);
    QCOMPARE(kindOf(value), kind);
}

void ModuleCreateTest::hours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("json");
    // Hours accept only whole numbers after trimming; any fractional value, whether written with a
    // comma or a point, gives null.
    QTest::newRow("whole") << "3"
                           << "3";
    QTest::newRow("whole with blanks") << " 4 "
                                       << "4";
    QTest::newRow("blank") << "   "
                           << "null";
    QTest::newRow("empty") << ""
                           << "null";
    QTest::newRow("decimal") << "2.5"
                             << "null";
    QTest::newRow("comma decimal") << "2,5"
                                   << "null";
    QTest::newRow("text") << "deux"
                          << "null";
}

void ModuleCreateTest::hours()
{
    QFETCH(QString, text);
    QFETCH(QString, json);
    const Json value = recordbody::wholeHours(text);
    QCOMPARE(dumped(value), json);
    // Also guards that an accepted value is stored as an integer, not as a whole-valued double.
    QVERIFY(value.is_null() || value.is_number_integer());
}

void ModuleCreateTest::dates_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded month and day") << QDate(2024, 3, 5) << "2024-03-05";
    QTest::newRow("year end") << QDate(2025, 12, 31) << "2025-12-31";
    // Years below 1000 are zero-padded to four digits, so year 987 gives "0987".
    QTest::newRow("short year padded") << QDate(987, 1, 2) << "0987-01-02";
}

void ModuleCreateTest::dates()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(recordbody::dateText(date), text);
}

void ModuleCreateTest::requiredFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Tabs and newlines count as blank, so whitespace alone yields the required-field message,
    // while "  0 " counts as filled.
    QTest::newRow("empty") << ""
                           << "Champ obligatoire.";
    QTest::newRow("blanks only") << " \t\n "
                                 << "Champ obligatoire.";
    QTest::newRow("text") << "Retard"
                          << "";
    QTest::newRow("text among blanks") << "  0 "
                                       << "";
}

void ModuleCreateTest::requiredFields()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(recordbody::requiredError(text), message);
}

void ModuleCreateTest::feeLabels_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("ids"); // the ids in order, "-" for none
    // Labels fall back from name to type to "#" plus the id; a blank name counts as missing, so
    // fee 8 shows "transport".
    QTest::newRow("name, type, id")
        << R"({"fees": [{"id": 1, "name": "Scolarité", "type": "tuition"}, {"id": 2, "type": "cantine"}, {"id": 3}]})"
        << QStringList{"Scolarité", "cantine", "#3"} << "1,2,3";
    QTest::newRow("blank name falls back")
        << R"({"fees": [{"id": 8, "name": "  ", "type": "transport"}]})" << QStringList{"transport"} << "8";
    QTest::newRow("null name and type") << R"({"fees": [{"id": 9, "name": null, "type": null}]})" << QStringList{"#9"}
                                        << "9";
    // A fractional id is truncated toward zero: 3.9 becomes 3.
    QTest::newRow("fractional id truncated")
        << R"({"fees": [{"id": 3.9, "name": "Frais"}]})" << QStringList{"Frais"} << "3";
    // A missing or non-numeric id leaves the option in the list, without an id.
    QTest::newRow("no numeric id") << R"({"fees": [{"id": "x7", "name": "Frais"}, {"name": "Sans"}]})"
                                   << QStringList{"Frais", "Sans"} << "-,-";
    // Entries that are not objects are dropped. A missing fees entry, fees that are not a list, or
    // a root that is not an object each give an empty list.
    QTest::newRow("only maps kept") << R"({"fees": [1, "Frais", null, [], {"id": 4, "name": "Livres"}]})"
                                    << QStringList{"Livres"} << "4";
    QTest::newRow("no fees entry") << R"({"recipients": []})" << QStringList{} << "";
    QTest::newRow("fees not a list") << R"({"fees": {"id": 1}})" << QStringList{} << "";
    QTest::newRow("not an object") << R"([])" << QStringList{} << "";
}

void ModuleCreateTest::feeLabels()
{
    QFETCH(QString, reference);
    QFETCH(QStringList, labels);
    QFETCH(QString, ids);
    const QList<recordbody::FeeOption> fees = recordbody::fees(parsed(reference.toUtf8().constData()));
    QStringList shownLabels;
    QStringList shownIds;
    for (const recordbody::FeeOption &fee : fees) {
        shownLabels.append(fee.label);
        // fee.id is optional, so "-" marks an option that has no id.
        shownIds.append(fee.id ? QString::number(*fee.id) : QStringLiteral("-"));
    }
    QCOMPARE(shownLabels, labels);
    QCOMPARE(shownIds.join(QLatin1Char(',')), ids);
}

void ModuleCreateTest::bodies_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("texts"); // first, second, third, fourth
    QTest::addColumn<qint64>("studentId");  // 0: none
    QTest::addColumn<qint64>("feeId");      // 0: none
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("cashMode");
    QTest::addColumn<QString>("json");
    const QStringList blank{"", "", "", ""};
    // For sanctions, first is the type, second the hours and third the reason, each trimmed;
    // fourth, the fee and the cash mode are left out of the body.
    QTest::newRow("sanction")
        << "sanctions" << QStringList{"  Retenue ", " 2 ", " Bavardage ", "ignored"} << qint64(11) << qint64(4) << ""
        << "especes"
        << R"({"student_id":11,"type":"Retenue","reason":"Bavardage","hours":2,"date":"2024-03-05"})";
    QTest::newRow("sanction without pupil, blank hours")
        << "sanctions" << QStringList{"Avertissement", "  ", "Retard", ""} << qint64(0) << qint64(0) << ""
        << "especes"
        << R"({"student_id":null,"type":"Avertissement","reason":"Retard","hours":null,"date":"2024-03-05"})";
    // Hours that are not whole become null while the rest of the sanction body is still built.
    QTest::newRow("sanction with decimal hours")
        << "sanctions" << QStringList{"Retenue", "1,5", "Retard", ""} << qint64(11) << qint64(0) << ""
        << "especes"
        << R"({"student_id":11,"type":"Retenue","reason":"Retard","hours":null,"date":"2024-03-05"})";
    // For payments, first is the amount and second the trimmed reference; choice becomes the mode,
    // and cashMode is ignored.
    QTest::newRow("payment")
        << "payments" << QStringList{"12,5", " TX-9 ", "", ""} << qint64(12) << qint64(4) << "mobile_money"
        << "especes"
        << R"({"student_id":12,"fee_id":4,"amount":12.5,"mode":"mobile_money","reference":"TX-9","date":"2024-03-05"})";
    QTest::newRow("payment without fee or reference")
        << "payments" << QStringList{"15", "", "", ""} << qint64(12) << qint64(0) << "especes"
        << "especes"
        << R"({"student_id":12,"fee_id":null,"amount":15,"mode":"especes","reference":"","date":"2024-03-05"})";
    QTest::newRow("payment with no number")
        << "payments" << QStringList{"abc", "", "", ""} << qint64(0) << qint64(0) << "cheque"
        << "especes"
        << R"({"student_id":null,"fee_id":null,"amount":null,"mode":"cheque","reference":"","date":"2024-03-05"})";
    // For cash, the pupil and fee are left out, choice is the movement type and cashMode the mode.
    // "2 500" uses digit grouping, so the amount is null.
    QTest::newRow("cash movement names no pupil")
        << "cash" << QStringList{"2 500", " Fournitures ", " Craies ", " R-1 "} << qint64(11) << qint64(4) << "recette"
        << "virement"
        << R"({"type":"recette","category":"Fournitures","amount":null,"mode":"virement","reference":"R-1","description":"Craies","date":"2024-03-05"})";
    QTest::newRow("cash movement, optional texts blank")
        << "cash" << QStringList{"7000", "Salaires", "", ""} << qint64(0) << qint64(0) << "depense"
        << "especes"
        << R"({"type":"depense","category":"Salaires","amount":7000,"mode":"especes","reference":"","description":"","date":"2024-03-05"})";
    // A module without a create form produces an empty object.
    QTest::newRow("other module") << "notes" << blank << qint64(0) << qint64(0) << ""
                                  << "especes"
                                  << "{}";
}

void ModuleCreateTest::bodies()
{
    QFETCH(QString, key);
    QFETCH(QStringList, texts);
    QFETCH(qint64, studentId);
    QFETCH(qint64, feeId);
    QFETCH(QString, choice);
    QFETCH(QString, cashMode);
    QFETCH(QString, json);
    FormValues values;
    values.first = texts[0];
    values.second = texts[1];
    values.third = texts[2];
    values.fourth = texts[3];
    // The table uses 0 for "none", so the optional stays unset and serializes as null.
    if (studentId)
        values.studentId = studentId;
    if (feeId)
        values.feeId = feeId;
    values.choice = choice;
    values.cashMode = cashMode;
    // A fixed date keeps the expected date text stable.
    QCOMPARE(dumped(recordbody::body(key, values, QDate(2024, 3, 5))), json);
}

void ModuleCreateTest::formByModule_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("choice");
    // label, "*" when required, "(3)" for three lines, "#" for numbers, "=slot" for texts and choices
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("sanctions") << "sanctions"
                               << "Ajouter une sanction"
                               << ""
                               << QStringList{"Élève", "Type de sanction*=first", "Motif*(3)=third",
                                              "Nombre d’heures#=second"};
    QTest::newRow("payments") << "payments"
                              << "Enregistrer un paiement"
                              << "especes"
                              << QStringList{"Élève", "Frais scolaire", "Montant*#=first",
                                             "Mode=choice[especes,mobile_money,virement,cheque]",
                                             "Référence de transaction=second"};
    QTest::newRow("cash") << "cash"
                          << "Enregistrer un mouvement de caisse"
                          << "depense" << QStringList{"Type de mouvement=choice[recette,depense]",
                                                      "Catégorie*=second",
                                                      "Montant*#=first",
                                                      "Mode=cashMode[especes,mobile_money,virement,cheque]",
                                                      "Référence=fourth",
                                                      "Description(3)=third"};
    QTest::newRow("no dialog") << "notes"
                               << ""
                               << "" << QStringList{};
}

void ModuleCreateTest::formByModule()
{
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, choice);
    QFETCH(QStringList, fields);
    QCOMPARE(modulecreateform::title(key), title);
    QStringList shown;
    for (const modulecreateform::Field &field : modulecreateform::fields(key)) {
        // Markers are appended in a fixed order, *, (3), then #, which is the order the expected
        // strings use.
        QString line =
            field.label + (field.required ? "*" : "") + (field.multiline ? "(3)" : "") + (field.numeric ? "#" : "");
        if (!field.slot.isEmpty())
            line += QLatin1Char('=') + field.slot;
        QStringList values;
        for (const modulecreateform::Option &option : field.options)
            values.append(option.value);
        if (!values.isEmpty())
            line += QLatin1Char('[') + values.join(QLatin1Char(',')) + QLatin1Char(']');
        shown.append(line);
    }
    QCOMPARE(shown, fields);
    QCOMPARE(recordbody::initialChoice(key), choice);
    // The choice fields show the starting value.
    ModuleCreateDialogState state;
    state.setModuleKey(key);
    QCOMPARE(state.choice(), choice);
    // Only cash exposes a cash-mode index. A choice index exists exactly when the module has a
    // non-empty initial choice.
    QCOMPARE(state.cashModeIndex() >= 0, key == QLatin1String("cash"));
    QCOMPARE(state.choiceIndex() >= 0, !choice.isEmpty());
}

void ModuleCreateTest::loadsPupilsAndFeesTogether()
{
    Dialog d(QStringLiteral("payments"));
    // For payments, the state reports loading and hides the form as soon as the key is set, before
    // start() is called.
    QVERIFY(d.state.loading());
    QVERIFY(!d.state.showsForm());
    QVERIFY(d.loaded());
    QVERIFY(d.state.error().isEmpty());

    const QList<RecordedRequest> students = d.s.fixture.server.requestsTo("/api/students");
    QCOMPARE(students.size(), 1);
    // Pupils are requested as page 1 of 100 items, with no search or class filter; the fee
    // reference data is fetched exactly once.
    const QUrlQuery query(QUrl(students.first().target).query());
    QCOMPARE(query.queryItemValue("page"), QStringLiteral("1"));
    QCOMPARE(query.queryItemValue("itemsPerPage"), QStringLiteral("100"));
    QVERIFY(!query.hasQueryItem("q") && !query.hasQueryItem("class_id"));
    QCOMPARE(d.s.fixture.server.countTo("/api/reference-data"), 1);

    QCOMPARE(d.state.students().size(), 2);
    // Labels read "last first (class, or Sans classe) · matricule".
    QCOMPARE(d.state.students()[1].toMap().value("label").toString(),
             QStringLiteral("Diop Moussa (Sans classe) · M-12"));
    // After loading, the first pupil and the first fee are preselected, so saving is possible
    // without touching either field.
    QCOMPARE(d.state.studentId(), std::optional<qint64>(11));
    QCOMPARE(d.state.selectedStudent().toMap().value("label").toString(), QStringLiteral("Diallo Awa (6e A) · M-11"));
    QCOMPARE(d.state.feeId(), std::optional<qint64>(4));
    QCOMPARE(d.state.feeIndex(), 0);
    QCOMPARE(d.state.fees()[1].toMap().value("label").toString(), QStringLiteral("cantine"));
    QVERIFY(d.state.canSave());

    // Choosing, and emptying the pupil field.
    d.state.selectFee(1);
    QCOMPARE(d.state.feeId(), std::optional<qint64>(5));
    d.state.selectStudent(d.state.students()[1]);
    QCOMPARE(d.state.studentId(), std::optional<qint64>(12));
    // A null QVariant clears the pupil, leaving both the id and the selected entry empty.
    d.state.selectStudent(QVariant::fromValue(nullptr));
    QCOMPARE(d.state.studentId(), std::nullopt);
    QVERIFY(d.state.selectedStudent().isNull());
}

void ModuleCreateTest::emptyListsChooseNothing()
{
    // With both lists empty, nothing is selected and feeIndex is -1, yet saving is still allowed.
    Dialog d(QStringLiteral("payments"), Json::array(), Json::array());
    QVERIFY(d.loaded());
    QVERIFY(d.state.students().isEmpty());
    QCOMPARE(d.state.studentId(), std::nullopt);
    QVERIFY(d.state.fees().isEmpty());
    QCOMPARE(d.state.feeId(), std::nullopt);
    QCOMPARE(d.state.feeIndex(), -1);
    QVERIFY(d.state.canSave());

    QSignalSpy saved(&d.state, &ModuleCreateDialogState::saved);
    d.s.fixture.server.answer("/api/payments", FakeReply::json(201, Json{{"data", {{"id", 1}}}}));
    // save takes a map from slot names to raw text. Only the amount is given here, and the posted
    // body carries null ids.
    QVERIFY(d.state.save({{"first", "15"}}));
    QVERIFY(saved.wait(5000));
    const Json body = d.s.fixture.server.requestsTo("/api/payments").first().json();
    QVERIFY(body.at("student_id").is_null());
    QVERIFY(body.at("fee_id").is_null());
}

void ModuleCreateTest::cashLoadsNothing()
{
    Dialog d(QStringLiteral("cash"));
    // Cash needs neither list, so start() leaves loading false and the form shown at once. The
    // short wait gives any request time to reach the server before the counts are checked.
    d.state.start();
    QVERIFY(!d.state.loading());
    QVERIFY(d.state.showsForm());
    QTest::qWait(50);
    QCOMPARE(d.s.fixture.server.countTo("/api/students"), 0);
    QCOMPARE(d.s.fixture.server.countTo("/api/reference-data"), 0);
}

void ModuleCreateTest::loadFailureShowsItsMessage()
{
    Dialog d(QStringLiteral("sanctions"));
    // This overrides the fixture's reference-data reply after construction; the message from the
    // error body becomes the dialog's error.
    d.s.fixture.server.answer("/api/reference-data",
                              FakeReply::json(500, Json{{"error",
                                                         {{"code", "boom"}, {"message", "Données indisponibles."}}}}));
    QVERIFY(d.loaded());
    QCOMPARE(d.state.error(), QStringLiteral("Données indisponibles."));
    QVERIFY(!d.state.showsForm());
    QVERIFY(!d.state.canSave());
    // With the error showing, save returns false and nothing is posted.
    QVERIFY(!d.state.save({{"first", "Retenue"}, {"third", "Retard"}}));
    QTest::qWait(50);
    QCOMPARE(d.s.fixture.server.countTo("/api/sanctions"), 0);
}

void ModuleCreateTest::saveEnds_data()
{
    QTest::addColumn<QString>("how"); // "accepted", "offline", "refused"
    QTest::newRow("the server takes it") << "accepted";
    QTest::newRow("kept offline") << "offline";
    QTest::newRow("refused") << "refused";
}

void ModuleCreateTest::saveEnds()
{
    QFETCH(QString, how);
    Dialog d(QStringLiteral("sanctions"));
    QVERIFY(d.loaded());
    FakeServer &server = d.s.fixture.server;
    // Each row sets up one outcome: a 201 reply, a 422 error body, or no server at all.
    if (how == QLatin1String("accepted"))
        server.answer("/api/sanctions", FakeReply::json(201, Json{{"data", {{"id", 90}}}}));
    else if (how == QLatin1String("refused"))
        server.answer("/api/sanctions",
                      FakeReply::json(422, Json{{"error", {{"code", "invalid"}, {"message", "Motif trop court."}}}}));
    else
        server.goOffline();

    QSignalSpy saved(&d.state, &ModuleCreateDialogState::saved);
    // save returns true once a send starts. While saving, canSave is false and a second save is
    // refused.
    QVERIFY(d.state.save({{"first", " Retenue "}, {"second", "2"}, {"third", "Bavardage"}}));
    QVERIFY(d.state.saving());
    QVERIFY(!d.state.canSave());
    QVERIFY(!d.state.save({{"first", "Retenue"}, {"third", "Bavardage"}})); // one save at a time
    // QTRY polls the event loop until the save finishes or 5 seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT(!d.state.saving(), 5000);

    // A refusal emits no saved signal, shows the server's message and hides the form.
    if (how == QLatin1String("refused")) {
        QCOMPARE(saved.size(), 0);
        QCOMPARE(d.state.error(), QStringLiteral("Motif trop court."));
        QVERIFY(!d.state.showsForm());
        return;
    }
    QCOMPARE(saved.size(), 1);
    // The first argument of saved is true when the record was kept offline and false when the
    // server accepted it.
    QCOMPARE(saved.first().first().toBool(), how == QLatin1String("offline"));
    QVERIFY(d.state.error().isEmpty());
    if (how == QLatin1String("accepted")) {
        const QList<RecordedRequest> posts = server.requestsTo("/api/sanctions");
        QCOMPARE(posts.size(), 1);
        // The pupil is the preselected 11, the type is trimmed, the hours are an integer, and the
        // date is today's. The comparison uses dumped text, so key order matters too.
        const Json expected{{"student_id", 11},
                            {"type", "Retenue"},
                            {"reason", "Bavardage"},
                            {"hours", 2},
                            {"date", json::toStd(recordbody::dateText(QDate::currentDate()))}};
        QCOMPARE(dumped(posts.first().json()), dumped(expected));
    }
}

void ModuleCreateTest::saveRefusedWhileNotReady()
{
    Dialog d(QStringLiteral("sanctions"));
    // Delaying the pupil reply by 300 ms keeps the state loading long enough for the save below to
    // be tried mid-load.
    d.s.fixture.server.delay("/api/students", 300);
    d.state.start();
    QVERIFY(!d.state.save({{"first", "Retenue"}, {"third", "Retard"}})); // still loading
    QVERIFY(QTest::qWaitFor([&] { return !d.state.loading(); }, test::kWaitMs));
    QCOMPARE(d.s.fixture.server.countTo("/api/sanctions"), 0);

    // A module outside the catalogue posts nowhere.
    ModuleCreateDialogState unknown;
    // This state gets the same signed-in session, so only the unknown key explains why the save is
    // refused.
    unknown.setSession(&d.s.session);
    unknown.setModuleKey(QStringLiteral("nowhere"));
    unknown.start();
    QVERIFY(!unknown.save({}));
}

// Runs the slots under a QCoreApplication; the network tests rely on its event loop through the
// qWait calls.
QTEST_GUILESS_MAIN(ModuleCreateTest)
#include "test_module_create.moc"
