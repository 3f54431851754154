// The canteen screen's rules: which list entries count, how the overview and the records merge,
// the rows of the three tabs, the typed amounts, the dates the picker starts on and writes, and
// the bodies of the three forms, including what the menu and attendance forms refuse to build.
#include "screens/canteen_management_screen/canteen_form_state.h"
#include "screens/canteen_management_screen/canteen_rules.h"

#include <QtTest/QtTest>

// Registers Json with the meta-type system so that it can serve as a QTest data column.
Q_DECLARE_METATYPE(Json)

namespace {

QString dumped(const Json &value)
{
    return QString::fromUtf8(json::dump(value));
}

} // namespace

class CanteenRulesTest : public QObject {
    Q_OBJECT

private slots:
    void itemsKeepOnlyMaps();
    void recordsWinOverTheOverview();
    void rows_data();
    void rows();
    void amounts_data();
    void amounts();
    void pickerStart_data();
    void pickerStart();
    void bodies();
    void formBodiesFollowTheChoices();
    void unreadableAmountIsRefusedAtSave();
    void studentPickAndOptions();
};

void CanteenRulesTest::itemsKeepOnlyMaps()
{
    // The menus list mixes objects with a text, a number, null and a nested array, and "students"
    // holds an object instead of an array.
    const Json overview =
        Json::parse(R"({"menus": [{"id": 1}, "texte", 3, null, [1], {"id": 2}], "students": {"id": 4}})");
    // Only the object entries are kept, in their order, so the second one left is id 2.
    const QList<Json> menus = canteen::items(overview, "menus");
    QCOMPARE(menus.size(), 2);
    QCOMPARE(dumped(menus.at(1)), QStringLiteral(R"({"id":2})"));
    // A key holding an object, a missing key and a null document all give empty lists.
    QVERIFY(canteen::items(overview, "students").isEmpty());
    QVERIFY(canteen::items(overview, "attendances").isEmpty());
    QVERIFY(canteen::items(Json(), "menus").isEmpty());
}

void CanteenRulesTest::recordsWinOverTheOverview()
{
    const Json overview = Json::parse(R"({"menus": [{"id": 1}], "students": [{"id": 5}], "subscriptions": []})");
    const Json records = Json::parse(R"({"menus": [{"id": 9}], "attendances": [{"id": 3}]})");
    // Keys from records replace the overview's (menu 9 in place of menu 1), the other overview
    // keys stay in their order, and new keys come last.
    QCOMPARE(dumped(canteen::merged(overview, records)),
             QStringLiteral(
                 R"({"menus":[{"id":9}],"students":[{"id":5}],"subscriptions":[],"attendances":[{"id":3}]})"));
    // A null overview gives the records alone.
    QCOMPARE(dumped(canteen::merged(Json(), records)), dumped(records));
    // Records that are not an object, here an array, leave the overview unchanged.
    QCOMPARE(dumped(canteen::merged(overview, Json::array())), dumped(overview));
}

void CanteenRulesTest::rows_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<Json>("item");
    QTest::addColumn<QStringList>("expected"); // icon, tone, title, subtitle, trailing

    // The title joins date and label with a middle dot, and the trailing text is the price
    // followed by the currency word.
    QTest::newRow("menu with a composition")
        << "menus"
        << Json::parse(
               R"({"id": 1, "date": "2026-03-02", "label": "Riz sauce", "description": "Riz, poulet", "price": 2500})")
        << QStringList{"restaurant", "neutral", "2026-03-02 · Riz sauce", "Riz, poulet", "2500 FCFA"};
    // An empty description falls back to the default menu text, and a text price stays exactly as
    // sent, decimals included.
    QTest::newRow("menu with an empty composition, decimal price as sent")
        << "menus"
        << Json::parse(R"({"date": "2026-03-03", "label": "Attiéké", "description": "", "price": "1500.50"})")
        << QStringList{"restaurant", "neutral", "2026-03-03 · Attiéké", "Menu du jour", "1500.50 FCFA"};
    // A null description falls back the same way, and a float price keeps its ".0".
    QTest::newRow("menu without a composition, float price")
        << "menus" << Json::parse(R"({"date": "2026-03-04", "label": "Foutou", "description": null, "price": 2000.0})")
        << QStringList{"restaurant", "neutral", "2026-03-04 · Foutou", "Menu du jour", "2000.0 FCFA"};
    // The local currency word is used whatever the subscription's "currency" field says; the
    // period text joins start and end.
    QTest::newRow("subscription with an end, never the server's currency")
        << "subscriptions"
        << Json::parse(
               R"({"student_name": "Awa Kone", "starts_at": "2026-01-01", "ends_at": "2026-06-30", "monthly_amount": 15000, "currency": "EUR"})")
        << QStringList{"card_membership", "neutral", "Awa Kone", "Du 2026-01-01 au 2026-06-30", "15000 FCFA/mois"};
    // A null end leaves only the start phrase, and a missing name gives the default pupil word.
    QTest::newRow("subscription without end or name")
        << "subscriptions" << Json::parse(R"({"starts_at": "2026-01-01", "ends_at": null, "monthly_amount": "9000"})")
        << QStringList{"card_membership", "neutral", "Élève", "Du 2026-01-01", "9000 FCFA/mois"};
    QTest::newRow("present check-in")
        << "attendances"
        << Json::parse(
               R"({"student_name": "Awa Kone", "date": "2026-03-02", "menu_label": "Riz sauce", "status": "present"})")
        << QStringList{"check_circle", "good", "Awa Kone", "2026-03-02 · Riz sauce", "Présent"};
    QTest::newRow("absent check-in without menu")
        << "attendances" << Json::parse(R"({"date": "2026-03-02", "status": "absent"})")
        << QStringList{"cancel", "bad", "Élève", "2026-03-02 · Sans menu", "Absent"};
    // Only the exact text "present" counts as present: "Present" gives the absent row.
    QTest::newRow("any other status counts as absent")
        << "attendances"
        << Json::parse(R"({"student_name": "Ali", "date": "2026-03-02", "menu_label": "X", "status": "Present"})")
        << QStringList{"cancel", "bad", "Ali", "2026-03-02 · X", "Absent"};
}

void CanteenRulesTest::rows()
{
    QFETCH(QString, list);
    QFETCH(Json, item);
    QFETCH(QStringList, expected);
    // Anything other than menus or subscriptions is treated as an attendance.
    const canteen::RecordRow row = list == QLatin1String("menus")           ? canteen::menuRow(item)
                                   : list == QLatin1String("subscriptions") ? canteen::subscriptionRow(item)
                                                                            : canteen::attendanceRow(item);
    QCOMPARE((QStringList{row.icon, row.tone, row.title, row.subtitle, row.trailing}), expected);
}

void CanteenRulesTest::amounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent"); // empty: refused, nothing is sent
    // The results are dumped doubles, so whole amounts show ".0".
    QTest::newRow("whole") << "2500"
                           << "2500.0";
    // A decimal comma is accepted here, unlike in the batch-entry grade reading.
    QTest::newRow("decimal comma") << "1500,50"
                                   << "1500.5";
    QTest::newRow("blanks around") << "  750 "
                                   << "750.0";
    // Zero is accepted; only negative amounts are refused.
    QTest::newRow("zero typed") << "0"
                                << "0.0";
    // A space, a no-break space (12 500) and a narrow no-break space (25 000,50) are all taken as
    // group separators and dropped.
    QTest::newRow("grouped with a space") << "1 500"
                                          << "1500.0";
    QTest::newRow("grouped with a no-break space") << QStringLiteral("12\u00A0500") << "12500.0";
    QTest::newRow("grouped with a narrow no-break space") << QStringLiteral("25\u202F000,50") << "25000.5";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << "   "
                           << "";
    // A comma grouping the thousands before a decimal point is refused rather than guessed.
    QTest::newRow("grouped with a comma") << "1,000.50"
                                          << "";
    // A blank must sit between digits: one right before the comma separates nothing, so the amount
    // is refused.
    QTest::newRow("blank that separates nothing") << "1 ,5"
                                                  << "";
    QTest::newRow("letters") << "deux mille"
                             << "";
    QTest::newRow("currency") << "1500 FCFA"
                              << "";
    QTest::newRow("negative") << "-500"
                              << "";
    QTest::newRow("infinite") << "inf"
                              << "";
    QTest::newRow("not a number") << "nan"
                                  << "";
    // Four hundred nines overflow a double and are refused like "inf".
    QTest::newRow("too large for a number") << QString(400, QLatin1Char('9')) << "";
}

void CanteenRulesTest::amounts()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    const std::optional<double> amount = canteen::amountValue(typed);
    // A refused amount maps to an empty text, any other to its dumped double.
    QCOMPARE(amount ? dumped(Json(*amount)) : QString(), sent);

    // The two forms send what the reading gives, and nothing at all for what it refuses.
    CanteenFormState menu(nullptr, canteen::kMenuForm, {}, {}, QStringLiteral("2026-03-15"));
    menu.setPrice(typed);
    // The one student with id 12 is there so that only the amount decides whether a body is built.
    CanteenFormState subscription(nullptr, canteen::kSubscriptionForm, {Json{{"id", 12}}}, {},
                                  QStringLiteral("2026-03-15"));
    subscription.setMonthlyAmount(typed);
    const std::optional<Json> menuBody = menu.body();
    const std::optional<Json> subscriptionBody = subscription.body();
    // A refused amount leaves both forms without a body, so neither sends anything.
    QCOMPARE(menuBody ? dumped(menuBody->at("price")) : QString(), sent);
    QCOMPARE(subscriptionBody ? dumped(subscriptionBody->at("monthly_amount")) : QString(), sent);
}

void CanteenRulesTest::pickerStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("start");
    const QDate today(2026, 3, 15);
    // A plain day is read as it is written.
    QTest::newRow("a day") << "2026-01-31" << QDate(2026, 1, 31);
    // A date and time gives its date part.
    QTest::newRow("a moment") << "2025-12-24T10:00:00" << QDate(2025, 12, 24);
    // Empty or unreadable text falls back to the given today.
    QTest::newRow("empty") << "" << today;
    QTest::newRow("not a date") << "demain" << today;
}

void CanteenRulesTest::pickerStart()
{
    QFETCH(QString, text);
    QFETCH(QDate, start);
    QCOMPARE(canteen::pickerStart(text, QDate(2026, 3, 15)), start);
    // dateText writes year-month-day, the same form the picker reads back.
    QCOMPARE(canteen::dateText(start), start.toString(QStringLiteral("yyyy-MM-dd")));
}

void CanteenRulesTest::bodies()
{
    // A blank label becomes empty, " Riz " is trimmed, and the price is the given double.
    QCOMPARE(dumped(canteen::menuBody(QStringLiteral("2026-03-02"), QStringLiteral("  "), QStringLiteral(" Riz "),
                                      1500.5)),
             QStringLiteral(R"({"action":"menu","date":"2026-03-02","label":"","description":"Riz","price":1500.5})"));
    // An empty end is sent as an empty text, not left out, and the integer 15000 comes out as
    // 15000.0.
    QCOMPARE(
        dumped(canteen::subscriptionBody(12, QStringLiteral("2026-03-01"), QString(), 15000)),
        QStringLiteral(
            R"({"action":"subscription","student_id":12,"starts_at":"2026-03-01","ends_at":"","monthly_amount":15000.0})"));
    QCOMPARE(dumped(canteen::attendanceBody(12, 4, QStringLiteral("2026-03-02"), QStringLiteral("absent"))),
             QStringLiteral(
                 R"({"action":"attendance","student_id":12,"menu_id":4,"date":"2026-03-02","status":"absent"})"));
}

void CanteenRulesTest::formBodiesFollowTheChoices()
{
    const QList<Json> students{Json::parse(R"({"id": 12, "name": "Awa"})"), Json::parse(R"({"id": 13})")};
    const QList<Json> menus{Json::parse(R"({"id": "m-1", "date": "2026-03-02", "label": "Riz"})"),
                            Json::parse(R"({"id": 4, "date": "2026-03-03", "label": "Foutou"})")};
    const QString today = QStringLiteral("2026-03-15");

    CanteenFormState menu(nullptr, canteen::kMenuForm, {}, {}, today);
    // A fresh menu form starts on today with empty texts and a price of 0.0, and can be saved
    // untouched.
    QCOMPARE(dumped(*menu.body()),
             QStringLiteral(R"({"action":"menu","date":"2026-03-15","label":"","description":"","price":0.0})"));
    QVERIFY(menu.canSave());
    QCOMPARE(menu.successText(), QStringLiteral("Menu enregistré."));

    // The subscription form starts on the first student, id 12.
    CanteenFormState subscription(nullptr, canteen::kSubscriptionForm, students, menus, today);
    subscription.setMonthlyAmount(QStringLiteral("15000"));
    QCOMPARE(
        dumped(*subscription.body()),
        QStringLiteral(
            R"({"action":"subscription","student_id":12,"starts_at":"2026-03-15","ends_at":"","monthly_amount":15000.0})"));
    QCOMPARE(subscription.successText(), QStringLiteral("Abonnement enregistré."));

    // The first menu's id is no number: no menu is chosen until one with an id is.
    CanteenFormState attendance(nullptr, canteen::kAttendanceForm, students, menus, today);
    // Every menu gets a label joining date and label, even the one whose id is no number.
    QCOMPARE(attendance.menuLabels(), (QStringList{"2026-03-02 · Riz", "2026-03-03 · Foutou"}));
    // With no menu chosen there is no body, and saving is disabled.
    QVERIFY(!attendance.body());
    QVERIFY(!attendance.canSave());
    // Index 1 is the second menu, whose id 4 is a number.
    attendance.setMenuIndex(1);
    attendance.setStatus(QStringLiteral("absent"));
    attendance.setStatus(QStringLiteral("late")); // not a status: ignored
    // The status stays "absent" after the ignored "late".
    QCOMPARE(dumped(*attendance.body()),
             QStringLiteral(
                 R"({"action":"attendance","student_id":12,"menu_id":4,"date":"2026-03-15","status":"absent"})"));
    QCOMPARE(attendance.successText(), QStringLiteral("Pointage enregistré."));

    // A null selection clears the chosen student and disables saving again.
    attendance.selectStudent(QVariant::fromValue(nullptr));
    QVERIFY(!attendance.canSave());
}

void CanteenRulesTest::unreadableAmountIsRefusedAtSave()
{
    // The subscription's monthly amount starts empty: saving it untouched is refused, not free.
    CanteenFormState subscription(nullptr, canteen::kSubscriptionForm, {Json{{"id", 12}}}, {},
                                  QStringLiteral("2026-03-15"));
    // Counts the changed signals, to check that a refused save announces itself once.
    QSignalSpy changed(&subscription, &CanteenFormState::changed);
    QVERIFY(subscription.amountError().isEmpty());
    QVERIFY(subscription.canSave()); // pressable, so that the press can say what is wrong
    // Saving with the empty amount sets the error message instead of building a body.
    subscription.save();
    QCOMPARE(subscription.amountError(), QStringLiteral("Saisissez un montant valide."));
    QCOMPARE(changed.size(), 1);
    // A valid edit clears the message at once, and the grouped "15 000" reads as 15000.0.
    subscription.setMonthlyAmount(QStringLiteral("15 000"));
    QVERIFY(subscription.amountError().isEmpty());
    QCOMPARE(dumped(subscription.body()->at("monthly_amount")), QStringLiteral("15000.0"));

    CanteenFormState menu(nullptr, canteen::kMenuForm, {}, {}, QStringLiteral("2026-03-15"));
    // A comma used as a thousands separator is refused at save as well.
    menu.setPrice(QStringLiteral("1,000.50"));
    menu.save();
    QCOMPARE(menu.amountError(), QStringLiteral("Saisissez un montant valide."));
    // Another field's edit leaves the message where it is.
    menu.setLabel(QStringLiteral("Riz"));
    QCOMPARE(menu.amountError(), QStringLiteral("Saisissez un montant valide."));
    // Editing the price checks it again, and a valid decimal comma clears the message.
    menu.setPrice(QStringLiteral("1000,50"));
    QVERIFY(menu.amountError().isEmpty());

    // The check-in has no amount and never shows the message.
    CanteenFormState attendance(nullptr, canteen::kAttendanceForm, {Json{{"id", 12}}}, {Json{{"id", 4}}},
                                QStringLiteral("2026-03-15"));
    // Saving a check-in leaves the amount message empty.
    attendance.save();
    QVERIFY(attendance.amountError().isEmpty());
}

void CanteenRulesTest::studentPickAndOptions()
{
    // The third student has no id.
    const QList<Json> students{Json::parse(R"({"id": 12, "name": "Awa"})"), Json::parse(R"({"id": 13, "name": null})"),
                               Json::parse(R"({"name": "Sans id"})")};
    CanteenFormState form(nullptr, canteen::kSubscriptionForm, students, {}, QStringLiteral("2026-03-15"));
    const QVariantList options = form.studentOptions();
    // Every student gets an option, even one without id, whose "id" is then null; a null name
    // shows the default pupil word.
    QCOMPARE(options.size(), 3);
    QCOMPARE(options.at(1).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Élève"));
    QVERIFY(options.at(2).toMap().value(QStringLiteral("id")).isNull());
    // The first student is selected from the start.
    QCOMPARE(form.selectedStudent().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Awa"));

    // What the view hands back: JavaScript numbers arrive as doubles.
    form.selectStudent(QVariantMap{{QStringLiteral("id"), 13.0}, {QStringLiteral("label"), QStringLiteral("Élève")}});
    // The double 13.0 is accepted as the integer id 13.
    QCOMPARE(form.studentId(), std::optional<qint64>(13));
    // Picking the option without id leaves no student id, disables saving and reports no
    // selection.
    form.selectStudent(options.at(2));
    QVERIFY(!form.studentId());
    QVERIFY(!form.canSave());
    QVERIFY(form.selectedStudent().isNull());

    // When the only student has no id, the form cannot be saved from the start.
    CanteenFormState withoutIds(nullptr, canteen::kSubscriptionForm, {students.at(2)}, {}, QString());
    QVERIFY(!withoutIds.canSave());
}

QTEST_MAIN(CanteenRulesTest)
#include "test_canteen_rules.moc"
