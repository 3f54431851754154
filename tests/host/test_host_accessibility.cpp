// What a screen reader finds of the client: the host's window with the engine's view inside it,
// the test module's scene in the view. Once through Qt's own accessibility interfaces in this
// process, once through the platform's accessibility bus against the host program; and the
// client's own root inside a host window of this process, on the same bus. The session bus is
// the test's own: the screen reader is switched on there as a real one does, through the
// session's accessibility status, and every Qt program of the session then joins the bus.
#include "engine_window.h"
#include "host_window.h"
#include "support/fake_server.h"
#include "support/qml_harness.h"
#include "support/root_fixture.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVariant>
#include <QtGui/QAccessible>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>
#include <utility>

namespace {

constexpr int kTimeoutMs = 60000;

bool copyInto(const QString &source, const QString &target)
{
    QFile::remove(target);
    return QFile::copy(source, target);
}

// One accessible object as a screen reader sees it.
struct Node {
    QString role;
    QString name;
    QString path; // names from the top, for messages
};

QList<Node> walk(QAccessibleInterface *root)
{
    QList<Node> nodes;
    const std::function<void(QAccessibleInterface *, const QString &, int)> visit =
        [&](QAccessibleInterface *node, const QString &path, int depth) {
        const QString name = node->text(QAccessible::Name);
        const QString here = path + " / " + name;
        nodes.append({QString::number(node->role()), name, here});
        for (int i = 0; depth < 12 && i < node->childCount(); ++i) {
            if (QAccessibleInterface *child = node->child(i))
                visit(child, here, depth + 1);
        }
    };
    visit(root, QString(), 0);
    return nodes;
}

QAccessibleInterface *findDescendant(QAccessibleInterface *node, QAccessible::Role role, const QString &name,
                                     int depth = 0)
{
    if (node->role() == role && node->text(QAccessible::Name) == name)
        return node;
    for (int i = 0; depth < 12 && i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i)) {
            if (QAccessibleInterface *found = findDescendant(child, role, name, depth + 1))
                return found;
        }
    }
    return nullptr;
}

QString describe(const QList<Node> &nodes)
{
    QStringList lines;
    for (const Node &node : nodes)
        lines.append(node.role + " " + node.path);
    return lines.join('\n');
}

// The AT-SPI side: objects are (bus name, object path) pairs on the accessibility bus.
using Reference = std::pair<QString, QString>;

QList<Reference> readReferences(const QDBusMessage &reply)
{
    QList<Reference> references;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return references;
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        references.append({service, path.path()});
    }
    argument.endArray();
    return references;
}

class AtSpiReader {
public:
    explicit AtSpiReader(QDBusConnection bus) : m_bus(std::move(bus)) {}

    QList<Reference> children(const Reference &object) const
    {
        return readReferences(call(object, "org.a11y.atspi.Accessible", "GetChildren"));
    }
    QString roleName(const Reference &object) const
    {
        const QDBusMessage reply = call(object, "org.a11y.atspi.Accessible", "GetRoleName");
        return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
    }
    QString name(const Reference &object) const
    {
        const QDBusMessage reply = call(object, "org.freedesktop.DBus.Properties", "Get",
                                        {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        return reply.arguments().isEmpty() ? QString()
                                           : reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    QList<Node> walk(const Reference &root) const
    {
        QList<Node> nodes;
        const std::function<void(const Reference &, const QString &, int)> visit =
            [&](const Reference &node, const QString &path, int depth) {
            const QString here = path + " / " + name(node);
            nodes.append({roleName(node), name(node), here});
            if (depth >= 30 || nodes.size() > 600)
                return;
            for (const Reference &child : children(node))
                visit(child, here, depth + 1);
        };
        visit(root, QString(), 0);
        return nodes;
    }

private:
    QDBusMessage call(const Reference &object, const QString &interface, const QString &method,
                      const QVariantList &arguments = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(object.first, object.second, interface, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, 5000);
    }

    QDBusConnection m_bus;
};

// A content window that keeps what is typed into it.
class TypedInto : public QWindow {
public:
    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override { typed += event->text(); }
};

bool contains(const QList<Node> &nodes, const QString &role, const QString &name)
{
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const Node &node) { return node.role == role && node.name == name; });
}

} // namespace

class TestHostAccessibility : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_bundle;
    QString m_busAddress;

private Q_SLOTS:
    void initTestCase()
    {
        // Qt watches the session for the accessibility bus from its first accessibility question.
        QVERIFY(!QAccessible::isActive());
        QDBusConnection session = QDBusConnection::sessionBus();
        QVERIFY2(session.isConnected(), "no D-Bus session");
        QDBusMessage enable =
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set");
        enable.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("ScreenReaderEnabled"),
                             QVariant::fromValue(QDBusVariant(true))});
        const QDBusMessage enabled = session.call(enable, QDBus::Block, 20000);
        QVERIFY2(enabled.type() == QDBusMessage::ReplyMessage, qPrintable(enabled.errorMessage()));
        const QDBusMessage address =
            session.call(QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
                         QDBus::Block, 20000);
        QVERIFY2(address.type() == QDBusMessage::ReplyMessage && !address.arguments().isEmpty(),
                 qPrintable(address.errorMessage()));
        m_busAddress = address.arguments().constFirst().toString();
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);

        QVERIFY(m_root.isValid());
        m_bundle = m_root.filePath("bundle");
        QVERIFY(QDir().mkpath(m_bundle + "/data"));
        for (const QString &file :
             {QString(HOST_PATH), QString(ENGINE_PATH), QString(URL_LAUNCHER_PATH), QString(SECURE_STORAGE_PATH)})
            QVERIFY(copyInto(file, m_bundle + "/" + QFileInfo(file).fileName()));
        QVERIFY(QFile::setPermissions(m_bundle + "/quill_mar", QFile::permissions(HOST_PATH) | QFileDevice::ExeOwner));
        QVERIFY(copyInto(TEST_MODULE_PATH, m_bundle + "/data/app.so"));
    }

    // First of the cases: the harness chooses the application's style, which Qt takes only before
    // any view has imported the controls.
    //
    // The client's own root over a loopback server, inside the host's window, as a screen reader
    // meets it on the bus. The root lives in this process, whose event loop must stay free to
    // answer the reader: the reader asks from a thread of its own.
    void screenReaderFindsTheClientOnTheBus()
    {
        HostWindow host; // outlives the root: its window is the host's content until the end
        RootFixture root;
        root.server.answer("/api/me", FakeReply::json(401, Json::object()));
        QVERIFY(root.create());
        QTRY_VERIFY_WITH_TIMEOUT(root.harness.find(QStringLiteral("welcomeScreen")), kTimeoutMs);
        QVERIFY(host.create(QStringLiteral("Quillmar"), QPoint(10, 10), QSize(1280, 720)));
        host.setContentWindow(root.harness.window());
        host.show();
        QTRY_VERIFY_WITH_TIMEOUT(root.harness.window()->isExposed(), kTimeoutMs);

        QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, "quillmar-atspi-root");
        QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
        const AtSpiReader reader(bus);
        const QString self = QGuiApplication::applicationDisplayName();
        const auto readTree = [&reader, &self] {
            const Reference registry{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};
            for (const Reference &application : reader.children(registry)) {
                if (reader.name(application) == self)
                    return reader.walk(application);
            }
            return QList<Node>();
        };

        QList<Node> nodes;
        QElapsedTimer clock;
        clock.start();
        while (!contains(nodes, "push button", "Commencer") && clock.elapsed() < kTimeoutMs) {
            std::future<QList<Node>> pending = std::async(std::launch::async, readTree);
            // Every call of the reader has its own time-out: the walk ends, answered or not.
            while (pending.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                QTest::qWait(20);
            nodes = pending.get();
            if (!contains(nodes, "push button", "Commencer"))
                QTest::qWait(200);
        }
        const QString tree = describe(nodes);
        QVERIFY2(nodes.size() > 1 && nodes.at(1).role == "frame" && nodes.at(1).name == "Quillmar", qPrintable(tree));
        QVERIFY2(contains(nodes, "push button", "Commencer"), qPrintable(tree));

        // The frame lies where the host's window lies on the screen, not at the corner of the
        // host's window that holds it.
        QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(root.harness.window());
        QVERIFY(frame);
        QTRY_VERIFY_WITH_TIMEOUT(host.mapToGlobal(QPoint(0, 0)) != QPoint(0, 0), kTimeoutMs);
        QCOMPARE(frame->rect(), QRect(host.mapToGlobal(QPoint(0, 0)), host.size()));
        QmlHarness::verifyNoWarnings();
    }

    // Keys that the window system hands to the host's window, before its content has asked for
    // the keyboard or after the user came back to the host, reach the content.
    void keysTypedIntoTheHostReachTheContent()
    {
        HostWindow host;
        TypedInto content;
        QVERIFY(host.create(QStringLiteral("Quillmar"), QPoint(10, 10), QSize(320, 240)));
        host.setContentWindow(&content);
        host.show();
        QTRY_VERIFY_WITH_TIMEOUT(host.isExposed(), kTimeoutMs);
        for (const char key : {'a', 'b', 'c'})
            QTest::keyClick(&host, key);
        QCOMPARE(content.typed, QStringLiteral("abc"));
    }

    // From the application object down: the host's window by its title, then the scene's
    // controls by their French names; and back up from a control to the application.
    void qtInterfacesReachTheNamedControls()
    {
        EngineWindow window(quillmar::EngineProject((m_bundle + "/data").toStdString()));
        QVERIFY(window.create(QStringLiteral("Quillmar"), QPoint(10, 10), QSize(640, 480)));
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), kTimeoutMs);

        QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(application);
        QCOMPARE(application->childCount(), 1);
        QAccessibleInterface *top = application->child(0);
        QVERIFY(top);
        QCOMPARE(top->role(), QAccessible::Window);
        QCOMPARE(top->text(QAccessible::Name), QString("Quillmar"));
        QCOMPARE(top->parent(), application);

        const QString tree = describe(walk(top));
        QAccessibleInterface *button = findDescendant(top, QAccessible::Button, "Se connecter");
        QVERIFY2(button, qPrintable(tree));
        QVERIFY2(findDescendant(top, QAccessible::EditableText, "Adresse e-mail"), qPrintable(tree));
        QVERIFY2(findDescendant(top, QAccessible::StaticText, "Bienvenue sur Quillmar"), qPrintable(tree));

        QAccessibleInterface *above = button;
        for (int i = 0; above && above != top && i < 12; ++i)
            above = above->parent();
        QCOMPARE(above, top);

        // A title the host takes later names the window too.
        window.setTitle(QStringLiteral("Quillmar — test"));
        QCOMPARE(top->text(QAccessible::Name), QString("Quillmar — test"));

        // Once the view is gone, the window answers for nothing: no stale object is handed out.
        window.destroyWindow();
        QVERIFY(!window.accessibleRoot());
    }

    // The host program as a screen reader meets it: read from the registry of the accessibility
    // bus, from the application down.
    void screenReaderFindsThemOnTheBus()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, "quillmar-atspi");
        QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
        const AtSpiReader reader(bus);

        QProcess host;
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(m_bundle + "/quill_mar", {});
        QVERIFY(host.waitForStarted(kTimeoutMs));
        const auto stop = qScopeGuard([&host] {
            host.kill();
            host.waitForFinished(10000);
        });

        const Reference registry{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};
        QList<Node> nodes;
        QElapsedTimer clock;
        clock.start();
        // The program joins the accessibility bus a while after it starts: wait for its tree.
        while (!contains(nodes, "push button", "Se connecter") && clock.elapsed() < kTimeoutMs) {
            QTest::qWait(200);
            QVERIFY2(host.state() == QProcess::Running, "the host ended");
            nodes.clear();
            for (const Reference &application : reader.children(registry)) {
                if (reader.name(application) == "quill_mar")
                    nodes = reader.walk(application);
            }
        }
        const QString tree = describe(nodes);
        QVERIFY2(!nodes.isEmpty(), "the host never reached the accessibility bus");
        QVERIFY2(nodes.size() > 1 && nodes.at(1).role == "frame" && nodes.at(1).name == "Quillmar", qPrintable(tree));
        QVERIFY2(contains(nodes, "push button", "Se connecter"), qPrintable(tree));
        QVERIFY2(contains(nodes, "text", "Adresse e-mail"), qPrintable(tree));
        QVERIFY2(contains(nodes, "label", "Bienvenue sur Quillmar"), qPrintable(tree));
    }
};

QTEST_MAIN(TestHostAccessibility)
#include "test_host_accessibility.moc"
