// What a screen reader finds of the signed-out client: the real root over a loopback server,
// walked through Qt's accessibility interfaces from the window down, the way the platform's
// bridge walks it.
#include "app/quillmar_app_state.h"
#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/secure_token_store.h"
#include "support/fake_server.h"
#include "support/memory_protected_storage.h"
#include "support/qml_harness.h"
#include "support/root_fixture.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <functional>

namespace {

// The platform's bridge switches accessibility on only for a screen reader announced on the
// session, which is shared with the other tests: this process alone asks for it, before the
// application object reads it.
const bool kAccessibilityAlwaysOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

using Root = RootFixture;

// Every node under `root` the way a screen reader lists it: role, name, and the names above it.
QString describe(QAccessibleInterface *root)
{
    QStringList lines;
    const std::function<void(QAccessibleInterface *, const QString &, int)> visit =
        [&](QAccessibleInterface *node, const QString &path, int depth) {
            const QString here = path + QStringLiteral(" / ") + node->text(QAccessible::Name);
            lines.append(QString::number(node->role(), 16) + QLatin1Char(' ') + here);
            for (int i = 0; depth < 30 && i < node->childCount(); ++i) {
                if (QAccessibleInterface *child = node->child(i))
                    visit(child, here, depth + 1);
            }
        };
    visit(root, QString(), 0);
    return lines.join(QLatin1Char('\n'));
}

// A visible node of that role and name under `node`, as the bridge would list it.
QAccessibleInterface *findNode(QAccessibleInterface *node, QAccessible::Role role, const QString &name, int depth = 0)
{
    if (node->state().invisible)
        return nullptr;
    if (node->role() == role && node->text(QAccessible::Name) == name)
        return node;
    for (int i = 0; depth < 30 && i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i)) {
            if (QAccessibleInterface *found = findNode(child, role, name, depth + 1))
                return found;
        }
    }
    return nullptr;
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QmlHarness::verifyNoWarnings(); }
    void welcomeThenSignInAreNamed();
};

void ScreenReaderTest::welcomeThenSignInAreNamed()
{
    Root r;
    r.server.answer("/api/me", FakeReply::json(401, Json::object()));
    QVERIFY(r.create());
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("welcomeScreen")), 5000);
    // As in the application, the screen reader's bridge comes up after the first page is built.
    QVERIFY(kAccessibilityAlwaysOn);
    // The bridge starts watching for the accessibility bus at its first question; asking
    // the bus's address starts it, without telling the session that a screen reader runs.
    QVERIFY(!QAccessible::isActive());
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
               QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")});
    QVERIFY(ask.waitForFinished(20000));
    QVERIFY2(ask.exitCode() == 0, ask.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(r.harness.window());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);

    QVERIFY2(findNode(window, QAccessible::Button, QStringLiteral("Commencer")), qPrintable(describe(window)));
    QVERIFY2(findNode(window, QAccessible::StaticText, QStringLiteral("Votre école,\nsimplement pilotée.")),
             qPrintable(describe(window)));
    QVERIFY2(findNode(window, QAccessible::StaticText,
                      QStringLiteral("Élèves, enseignants, présences et finances réunis dans une seule application.")),
             qPrintable(describe(window)));

    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("startButton"))));
    QObject *navigator = r.harness.find<QObject>(QStringLiteral("rootNavigator"));
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("loginScreen")) && !navigator->property("busy").toBool(), 5000);
    // The code is the first mode: its field is named by its label, not by the hint inside it.
    const QList<std::pair<QAccessible::Role, QString>> codeMode{
        {QAccessible::StaticText, QStringLiteral("Bienvenue sur Quillmar")},
        {QAccessible::StaticText, QStringLiteral("Connectez-vous à votre espace scolaire sécurisé.")},
        {QAccessible::Button, QStringLiteral("Code d acces")},
        {QAccessible::Button, QStringLiteral("Administration")},
        {QAccessible::EditableText, QStringLiteral("Code Quillmar")},
        {QAccessible::Button, QStringLiteral("Acceder a mon espace")},
    };
    for (const auto &[role, name] : codeMode)
        QVERIFY2(findNode(window, role, name), qPrintable(name + QLatin1Char('\n') + describe(window)));

    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("modeCredentials"))));
    QTRY_VERIFY_WITH_TIMEOUT(findNode(window, QAccessible::EditableText, QStringLiteral("Adresse e-mail")), 3000);
    const QList<std::pair<QAccessible::Role, QString>> credentialMode{
        {QAccessible::Button, QStringLiteral("Afficher le mot de passe")},
        {QAccessible::Button, QStringLiteral("Se connecter")},
    };
    for (const auto &[role, name] : credentialMode)
        QVERIFY2(findNode(window, role, name), qPrintable(name + QLatin1Char('\n') + describe(window)));
    // The password field is named by its label like its neighbours, in both echo modes, and the
    // reader still learns that what it holds is hidden.
    const QString passwordName = QStringLiteral("Mot de passe");
    QAccessibleInterface *password = findNode(window, QAccessible::EditableText, passwordName);
    QVERIFY2(password, qPrintable(describe(window)));
    QVERIFY(password->state().passwordEdit);
    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("passwordVisibilityButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(!password->state().passwordEdit, 3000);
    QCOMPARE(password->text(QAccessible::Name), passwordName);
    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("passwordVisibilityButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(password->state().passwordEdit, 3000);
    QCOMPARE(password->text(QAccessible::Name), passwordName);
    // The field of the other mode is hidden once it has switched out, and so is it from the reader.
    QTRY_VERIFY_WITH_TIMEOUT(!findNode(window, QAccessible::EditableText, QStringLiteral("Code Quillmar")), 3000);
}

QTEST_MAIN(ScreenReaderTest)
#include "test_screen_reader.moc"
