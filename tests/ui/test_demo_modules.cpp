// Every module of the catalogue that opens as a record list opens, over the demo server's data,
// for each seeded role allowed to see it: its records (or its empty state), never an error.
#include "controllers/session_controller.h"
#include "models/module_catalogue.h"
#include "screens/module_list/modules_grid.h"
#include "services/push_notification_service.h"
#include "support/client_fixture.h"
#include "support/fake_api.h"
#include "support/fake_local_notification_service.h"
#include "support/fake_push_messaging_client.h"
#include "support/qml_harness.h"
#include "support/wait_for.h"

#include <QtTest/QtTest>

class DemoModulesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row is named after its role and carries the same role string to the test below.
    void everyListOpensForItsRoles_data();
    void everyListOpensForItsRoles();
};

void DemoModulesTest::everyListOpensForItsRoles_data()
{
    QTest::addColumn<QString>("role");
    // The nurse's, the librarian's and the canteen staff's modules have screens of their own.
    for (const char *role : {"ROLE_ADMIN", "ROLE_COMPTABLE", "ROLE_SURVEILLANT", "ROLE_ENSEIGNANT", "ROLE_PARENT",
                             "ROLE_ELEVE", "ROLE_CHAUFFEUR"})
        QTest::newRow(role) << QString::fromLatin1(role);
}

void DemoModulesTest::everyListOpensForItsRoles()
{
    QFETCH(QString, role);
    // FakeApi seeds the demo accounts and data on the fixture's server, so every screen below
    // reads that data.
    ClientFixture f;
    FakeApi api(f.server);
    const FakeAccount *account = nullptr;
    // If several seeded accounts share the role, the last one wins; the QVERIFY below fails the
    // row when none has it.
    for (const FakeAccount &candidate : api.accounts()) {
        if (candidate.role == role)
            account = &candidate;
    }
    QVERIFY(account);
    // Fake push and local-notification clients let the login go through without reaching any real
    // push service.
    PushNotificationService push(PushPlatform::Linux, std::nullopt, std::make_shared<FakePushMessagingClient>(),
                                 std::make_shared<FakeLocalNotificationService>());
    SessionController session(*f.client, &push);
    // Every list below needs a signed-in session, so the row stops here if the login's result does
    // not arrive or fails.
    QVERIFY(test::waitFor(session.login(account->email, account->password)));

    int opened = 0;
    for (const MvpModule &module : mvpModules()) {
        const ScreenRoute route = ModulesGrid::routeFor(module.key);
        // Skips modules this role may not see and modules routed to a screen of another type, so
        // only record lists are opened.
        if (!module.isAllowedFor({role}) || route.typeName != QLatin1String("ModuleListScreen"))
            continue;
        // A fresh harness for each module, so one screen's items or dialogs cannot be found while
        // checking the next.
        QmlHarness harness(QSize(1280, 900));
        QVariantMap properties = route.properties;
        properties.insert(QStringLiteral("session"), QVariant::fromValue(&session));
        QQuickItem *page = harness.createScreen(route.typeName, properties);
        QVERIFY2(page, qPrintable(module.key));
        auto *list = page->findChild<QObject *>(QStringLiteral("moduleListState"));
        QVERIFY(list);
        // Loading may take several requests over the demo data, hence the 10 s limit before the
        // content is read.
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("loading").toBool(), 10000);
        const QString content = list->property("content").toString();
        QVERIFY2(content != QLatin1String("error"),
                 qPrintable(module.key + QStringLiteral(": ") + list->property("error").toString()));
        // Once loading is false, a list still showing its spinner would never show records or its
        // empty state.
        QVERIFY2(content != QLatin1String("spinner"), qPrintable(module.key));
        ++opened;
    }
    // Without this, a role that could open no list at all would pass without checking anything.
    QVERIFY(opened > 0);
    // Any QML warning printed while the screens were built or loaded fails the row.
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(DemoModulesTest)
#include "test_demo_modules.moc"
