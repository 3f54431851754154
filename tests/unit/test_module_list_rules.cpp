// The record list's rules: what it offers by module and role, how it asks, what a tap sends.
#include "screens/module_list/module_list_rules.h"

#include <QtTest/QtTest>

using modulelist::Content;
using modulelist::TapAction;

// Q_DECLARE_METATYPE lets TapAction and std::optional<qint64> be the types of QTest data columns;
// without it addColumn and QFETCH on these types would not compile.
Q_DECLARE_METATYPE(TapAction)
Q_DECLARE_METATYPE(std::optional<qint64>)

class ModuleListRulesTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs each slot with the _data slot of the same name and runs it once per row of that
    // table, with QFETCH reading the row's columns.
    void layoutAndPageSizeByRole_data();
    void layoutAndPageSizeByRole();
    void mobileMoney_data();
    void mobileMoney();
    void createAndFloatingActions_data();
    void createAndFloatingActions();
    void contentByFirstRule_data();
    void contentByFirstRule();
    void entranceDelay_data();
    void entranceDelay();
    void tapAction_data();
    void tapAction();
    void mobileMoneyPupil_data();
    void mobileMoneyPupil();
    void filtersInStableOrder();
};

// The parents' grades layout applies only to the "notes" key with ROLE_PARENT anywhere in the
// roles, even beside another role, and only that case gets a page size of 100; every other row
// gets false and 50, so the two rules change together.
void ModuleListRulesTest::layoutAndPageSizeByRole_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("parentLayout");
    QTest::addColumn<int>("pageSize");
    QTest::newRow("parent grades") << "notes" << QStringList{"ROLE_PARENT"} << true << 100;
    QTest::newRow("parent who also teaches") << "notes" << QStringList{"ROLE_ENSEIGNANT", "ROLE_PARENT"} << true << 100;
    QTest::newRow("teacher grades") << "notes" << QStringList{"ROLE_ENSEIGNANT"} << false << 50;
    QTest::newRow("admin grades") << "notes" << QStringList{"ROLE_ADMIN"} << false << 50;
    QTest::newRow("parent messages") << "messages" << QStringList{"ROLE_PARENT"} << false << 50;
    // An empty role list falls through to the defaults, false and 50, like any role that is not
    // the parent's.
    QTest::newRow("nobody signed in") << "notes" << QStringList{} << false << 50;
}

void ModuleListRulesTest::layoutAndPageSizeByRole()
{
    QFETCH(QString, key);
    QFETCH(QStringList, roles);
    QFETCH(bool, parentLayout);
    QFETCH(int, pageSize);
    // Both rules take the same key and role list, so one row checks that they agree.
    QCOMPARE(modulelist::usesParentNotesLayout(key, roles), parentLayout);
    QCOMPARE(modulelist::pageSize(key, roles), pageSize);
}

// canUseMobileMoney looks at the roles alone, while offersMobileMoney also needs the key: the
// parent row can use it yet is not offered it on "fees", and the only rows offered it are on
// "payments".
void ModuleListRulesTest::mobileMoney_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("canUse");
    QTest::addColumn<bool>("offered");
    QTest::newRow("accountant on payments") << "payments" << QStringList{"ROLE_COMPTABLE"} << true << true;
    QTest::newRow("pupil on payments") << "payments" << QStringList{"ROLE_ELEVE"} << true << true;
    QTest::newRow("parent on fees") << "fees" << QStringList{"ROLE_PARENT"} << true << false;
    QTest::newRow("teacher on payments") << "payments" << QStringList{"ROLE_ENSEIGNANT"} << false << false;
    QTest::newRow("supervisor") << "payments" << QStringList{"ROLE_SURVEILLANT"} << false << false;
    QTest::newRow("no roles") << "payments" << QStringList{} << false << false;
}

void ModuleListRulesTest::mobileMoney()
{
    QFETCH(QString, key);
    QFETCH(QStringList, roles);
    QFETCH(bool, canUse);
    QFETCH(bool, offered);
    // canUse and offered are read from the same row, so a row with offered true and canUse false
    // would contradict the rules and does not appear.
    QCOMPARE(modulelist::canUseMobileMoney(roles), canUse);
    QCOMPARE(modulelist::offersMobileMoney(key, roles), offered);
}

// createLabel and createsByBatch depend on the key alone, while floatingAction also takes the
// embedded flag; an empty floating string means the screen shows no floating action.
void ModuleListRulesTest::createAndFloatingActions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("floating");
    // Only "attendance" has its own create label; every other key gets "Ajouter", and only
    // attendance and notes create by batch.
    QTest::newRow("roll calls") << "attendance" << false << QStringLiteral("Faire l’appel") << true << "";
    QTest::newRow("grades") << "notes" << false << "Ajouter" << true << "";
    QTest::newRow("sanctions") << "sanctions" << false << "Ajouter" << false << "";
    QTest::newRow("cash") << "cash" << false << "Ajouter" << false << "";
    // "messages" gets the "compose" action and "notification_deliveries" gets "broadcast", but
    // each gets none once embedded, as the next row of each shows.
    QTest::newRow("messages") << "messages" << false << "Ajouter" << false << "compose";
    QTest::newRow("embedded messages") << "messages" << true << "Ajouter" << false << "";
    QTest::newRow("deliveries") << "notification_deliveries" << false << "Ajouter" << false << "broadcast";
    QTest::newRow("embedded deliveries") << "notification_deliveries" << true << "Ajouter" << false << "";
    QTest::newRow("notifications") << "notifications" << false << "Ajouter" << false << "";
}

void ModuleListRulesTest::createAndFloatingActions()
{
    QFETCH(QString, key);
    QFETCH(bool, embedded);
    QFETCH(QString, label);
    QFETCH(bool, batch);
    QFETCH(QString, floating);
    QCOMPARE(modulelist::createLabel(key), label);
    QCOMPARE(modulelist::createsByBatch(key), batch);
    QCOMPARE(modulelist::floatingAction(key, embedded), floating);
}

// contentFor takes the first rule that holds: error, then loading with no records gives the
// spinner, then no records gives empty, then parentNotes gives notes, then wide gives table, else
// cards. Traced for "reload keeps records": no error, loading but records present, not
// parentNotes, not wide, so cards.
void ModuleListRulesTest::contentByFirstRule_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("records");
    QTest::addColumn<bool>("parentNotes");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("content");
    QTest::newRow("error over records") << true << false << true << false << true << "error";
    // An error wins even while a retry is loading and there are no records, so the error view is
    // not swapped for a spinner.
    QTest::newRow("error stays while retrying") << true << true << false << false << false << "error";
    QTest::newRow("first load") << false << true << false << false << true << "spinner";
    QTest::newRow("reload keeps records") << false << true << true << false << false << "cards";
    // parentNotes and wide are both set here, yet empty wins because there are no records to lay
    // out.
    QTest::newRow("nothing") << false << false << false << true << true << "empty";
    QTest::newRow("parent grades wide") << false << false << true << true << true << "notes";
    // The parents' grades layout ignores width: wide and narrow both give "notes".
    QTest::newRow("parent grades narrow") << false << false << true << true << false << "notes";
    QTest::newRow("wide") << false << false << true << false << true << "table";
    QTest::newRow("narrow") << false << false << true << false << false << "cards";
}

void ModuleListRulesTest::contentByFirstRule()
{
    QFETCH(bool, error);
    QFETCH(bool, loading);
    QFETCH(bool, records);
    QFETCH(bool, parentNotes);
    QFETCH(bool, wide);
    QFETCH(QString, content);
    // contentName turns the chosen content into the text compared here, so one column covers both
    // functions.
    QCOMPARE(modulelist::contentName(modulelist::contentFor(error, loading, records, parentNotes, wide)), content);
}

// The delay grows by 65 ms per index and stops at 325, reached at index 5 (5 × 65); later indexes
// stay at 325 and a negative index gives 0.
void ModuleListRulesTest::entranceDelay_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("delay");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("second") << 1 << 65;
    QTest::newRow("sixth") << 5 << 325;
    QTest::newRow("hundredth") << 99 << 325;
    QTest::newRow("negative") << -1 << 0;
}

void ModuleListRulesTest::entranceDelay()
{
    QFETCH(int, index);
    QFETCH(int, delay);
    QCOMPARE(modulelist::entranceDelayMs(index), delay);
}

// tapAction picks by key: deliveries are retried only when failed or skipped; notifications are
// marked read unless is_read is JSON true; messages are marked read only when the recipient's id
// is the signed-in user's id; any other key gives nothing. Each action carries the record's id,
// cut to a whole number.
void ModuleListRulesTest::tapAction_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<TapAction>("action");
    // A default-built TapAction is what every "nothing" row expects, and both its kind and its id
    // are compared.
    const TapAction none;
    // These lambdas build the expected action of each kind for a given id, keeping the rows short.
    const auto retry = [](qint64 id) { return TapAction{TapAction::Kind::RetryDelivery, id}; };
    const auto readNotification = [](qint64 id) { return TapAction{TapAction::Kind::MarkNotificationRead, id}; };
    const auto readMessage = [](qint64 id) { return TapAction{TapAction::Kind::MarkMessageRead, id}; };

    QTest::newRow("failed delivery") << "notification_deliveries" << QByteArray(R"({"id": 4, "status": "failed"})")
                                     << retry(4);
    QTest::newRow("skipped delivery") << "notification_deliveries" << QByteArray(R"({"id": 4, "status": "skipped"})")
                                      << retry(4);
    // addRow formats the row names ("delivered delivery", ...) and the record text is joined
    // around the status, e.g. {"id": 4, "status": "queued"}; none of these statuses leads to a
    // retry.
    for (const char *status : {"delivered", "sent", "queued", "processing"})
        QTest::addRow("%s delivery", status)
            << "notification_deliveries" << QByteArray(R"({"id": 4, "status": ")") + status + "\"}" << none;
    QTest::newRow("delivery without status") << "notification_deliveries" << QByteArray(R"({"id": 4})") << none;
    QTest::newRow("unread notification") << "notifications" << QByteArray(R"({"id": 9, "is_read": false})")
                                         << readNotification(9);
    // An id of 9.7 gives 9: the id is truncated, not rounded.
    QTest::newRow("id truncated") << "notifications" << QByteArray(R"({"id": 9.7})") << readNotification(9);
    QTest::newRow("is_read true stops") << "notifications" << QByteArray(R"({"id": 9, "is_read": true})") << none;
    // Only the JSON value true counts as read: 1 and the text "true" still lead to marking the
    // notification read.
    QTest::newRow("is_read 1 goes on") << "notifications" << QByteArray(R"({"id": 9, "is_read": 1})")
                                       << readNotification(9);
    QTest::newRow("is_read text goes on")
        << "notifications" << QByteArray(R"({"id": 9, "is_read": "true"})") << readNotification(9);
    // Without a usable id there is nothing to send, so both the absent id and the null id give no
    // action.
    QTest::newRow("no id") << "notifications" << QByteArray(R"({"is_read": false})") << none;
    QTest::newRow("null id") << "notifications" << QByteArray(R"({"id": null})") << none;
    QTest::newRow("received message") << "messages" << QByteArray(R"({"id": 3, "recipient": {"id": 7}})")
                                      << readMessage(3);
    // The recipient id 7.2 is truncated to 7 and so matches the user id 7 passed in tapAction.
    QTest::newRow("recipient id truncated")
        << "messages" << QByteArray(R"({"id": 3, "recipient": {"id": 7.2}})") << readMessage(3);
    QTest::newRow("sent message") << "messages" << QByteArray(R"({"id": 3, "recipient": {"id": 8}})") << none;
    // The recipient must be an object whose id is a number: a bare 7 or the text "7" does not
    // match the user.
    QTest::newRow("recipient as id") << "messages" << QByteArray(R"({"id": 3, "recipient": 7})") << none;
    QTest::newRow("recipient id as text") << "messages" << QByteArray(R"({"id": 3, "recipient": {"id": "7"}})") << none;
    // A message already read gives no action even when it is the user's own.
    QTest::newRow("read message") << "messages" << QByteArray(R"({"id": 3, "is_read": true, "recipient": {"id": 7}})")
                                  << none;
    QTest::newRow("other module") << "sanctions" << QByteArray(R"({"id": 3, "status": "failed"})") << none;
}

void ModuleListRulesTest::tapAction()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, record);
    QFETCH(TapAction, action);
    // Every row holds valid JSON, so the parse result is dereferenced directly; the user id 7 is
    // what the message rows' recipient ids are measured against.
    const TapAction got = modulelist::tapAction(key, *json::parse(record), qint64(7));
    // The kinds are compared as int, so QCOMPARE works on plain numbers rather than on the enum.
    QCOMPARE(int(got.kind), int(action.kind));
    QCOMPARE(got.id, action.id);
    // Nobody signed in: no message is the user's.
    if (key == QLatin1String("messages"))
        QCOMPARE(int(modulelist::tapAction(key, *json::parse(record), std::nullopt).kind), int(TapAction::Kind::None));
}

// Only a student_id holding a whole number gives an id: text, a decimal or an empty value gives
// none, and class_id alone is ignored.
void ModuleListRulesTest::mobileMoneyPupil_data()
{
    QTest::addColumn<QVariantMap>("filters");
    QTest::addColumn<std::optional<qint64>>("student");
    QTest::newRow("no filter") << QVariantMap() << std::optional<qint64>();
    QTest::newRow("pupil") << QVariantMap{{"student_id", "12"}} << std::optional<qint64>(12);
    QTest::newRow("class only") << QVariantMap{{"class_id", "3"}} << std::optional<qint64>();
    QTest::newRow("not a number") << QVariantMap{{"student_id", "abc"}} << std::optional<qint64>();
    QTest::newRow("decimal") << QVariantMap{{"student_id", "12.5"}} << std::optional<qint64>();
    QTest::newRow("empty") << QVariantMap{{"student_id", ""}} << std::optional<qint64>();
}

void ModuleListRulesTest::mobileMoneyPupil()
{
    QFETCH(QVariantMap, filters);
    QFETCH(std::optional<qint64>, student);
    QCOMPARE(modulelist::mobileMoneyStudentId(filters), student);
}

// The filters come back as key/value pairs in key order, class_id before student_id, whatever
// order they were written in.
void ModuleListRulesTest::filtersInStableOrder()
{
    const QVariantMap filters{{"student_id", "4"}, {"class_id", "2"}};
    const QList<QPair<QString, QString>> expected{{"class_id", "2"}, {"student_id", "4"}};
    QCOMPARE(modulelist::orderedFilters(filters), expected);
}

// QTEST_GUILESS_MAIN runs these checks without a GUI application, since only rules and no widgets
// are used.
QTEST_GUILESS_MAIN(ModuleListRulesTest)
#include "test_module_list_rules.moc"
