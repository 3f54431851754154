// The engine through its embedding interface, in this process, with the test module and the real
// plug-ins: what a host relies on, and the module's road to the URL launcher.
#include "app/open_external_url.h"
#include "method_call_awaiter.h"
#include "module_binding.h"
#include "push_core/push_core_plugin.h"
#include "quillmar_engine/embedder.h"
#include "quillmar_engine/engine_project.h"
#include "quillmar_engine/system_channel.h"
#include "register_host_plugins.h"
#include "secret_redaction.h"
#include "secure_storage/secure_storage_plugin.h"
#include "support/wait_for.h"
#include "url_launcher/url_launcher_plugin.h"

#include <cmath>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>
#include <string>
#include <vector>

using quillmar::engine::MethodCall;
using quillmar::engine::MethodCallAwaiter;
using quillmar::engine::MethodResult;
using quillmar::engine::ModuleBinding;

namespace {

// Engine creation settings for one test, defaulting to the test module and its assets; a test
// changes only the fields it is about.
struct Properties {
    std::string module = TEST_MODULE_PATH;
    std::string assets = "data/app_assets";
    std::string entrypoint;
    std::vector<std::string> arguments;
    int32_t option = 0;

    // Builds the engine from these fields. The strings must outlive the call, because the struct
    // only points into them.
    QmEngineRef create() const
    {
        // argv holds pointers into `arguments`, valid only while this object and its vector are
        // unchanged.
        std::vector<const char *> argv;
        for (const std::string &argument : arguments)
            argv.push_back(argument.c_str());
        QmEngineProperties properties{};
        properties.struct_size = sizeof properties;
        properties.assets_path = assets.c_str();
        properties.icu_data_path = "data/icudtl.dat";
        properties.module_path = module.c_str();
        properties.entrypoint = entrypoint.c_str();
        properties.entrypoint_argc = static_cast<int>(argv.size());
        properties.entrypoint_argv = argv.data();
        // Zero by default. The failing-creation test sets it to 7, which engine creation must
        // refuse.
        properties.options[1] = option;
        return QmEngineCreate(&properties);
    }
};

// Owns one running controller for a test.
class Running {
public:
    // Creates a 320 by 200 controller around a freshly created engine; controller is null when
    // either creation fails.
    explicit Running(const Properties &properties = {})
        : controller(QmViewControllerCreate(320, 200, properties.create()))
    {
    }
    // Destroying the controller is what shuts the module down, so a test ends its engine by
    // letting this go out of scope.
    ~Running() { QmViewControllerDestroy(controller); }
    QmEngineRef engine() const { return QmViewControllerGetEngine(controller); }
    QmViewControllerRef controller;
};

// Sends one method with no arguments on a channel and yields the reply, which test::waitFor drives
// to completion.
QCoro::Task<MethodResult> callPlugin(std::string channel, std::string method)
{
    MethodCallAwaiter reply(std::move(channel), MethodCall{std::move(method), {}});
    co_return co_await reply;
}

// Next-frame callback that counts its calls in the int it is handed.
void countCall(void *counter)
{
    ++*static_cast<int *>(counter);
}

// A message handler that never responds, so a call on its channel stays pending until the engine
// goes away.
void neverAnswer(QmMessengerRef, const char *, const uint8_t *, size_t, QmMessageResponseRef, void *) {}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Polls until the previous test's module has shut down, so no test starts with a module still
    // initialised.
    void cleanup() { QTRY_VERIFY(!ModuleBinding::isInitialized()); }

    // Each row is one way creation must fail: a missing library, a library with no entry, a named
    // entry that is not there, and an option value the engine refuses.
    void engineCannotBeCreated_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("entrypoint");
        QTest::addColumn<int>("option");
        QTest::newRow("missing module") << "/nonexistent/data/app.so"
                                        << "" << 0;
        QTest::newRow("library without entry") << SECURE_STORAGE_PLUGIN_PATH << "" << 0;
        QTest::newRow("unknown named entry") << TEST_MODULE_PATH << "no_such_entry" << 0;
        QTest::newRow("unsupported option") << TEST_MODULE_PATH << "" << 7;
    }

    void engineCannotBeCreated()
    {
        QFETCH(QString, module);
        QFETCH(QString, entrypoint);
        QFETCH(int, option);
        Properties properties;
        properties.module = module.toStdString();
        properties.entrypoint = entrypoint.toStdString();
        properties.option = option;
        // The engine is null for each row.
        QCOMPARE(properties.create(), nullptr);
        // A host hands the missing engine straight to the controller; that must fail cleanly too.
        QCOMPARE(QmViewControllerCreate(100, 100, nullptr), nullptr);
    }

    void viewRunsTheModule()
    {
        Properties properties;
        // A non-ASCII argument and an empty one check that arguments reach the module unchanged,
        // empty ones included.
        properties.arguments = {"premier", "deuxième é", ""};
        Running running(properties);
        QVERIFY(running.controller);
        QmViewRef view = QmViewControllerGetView(running.controller);
        QVERIFY(view);
        auto *window = qobject_cast<QQuickWindow *>(static_cast<QWindow *>(QmViewGetNativeWindow(view)));
        QVERIFY(window);
        // The controller's size is in physical pixels, the window's in logical ones. At ratio 2,
        // 320 by 200 gives a 160 by 100 window.
        const qreal ratio = window->devicePixelRatio();
        QCOMPARE(window->width(), qRound(320 / ratio));
        QCOMPARE(window->height(), qRound(200 / ratio));
        // The view is created hidden.
        QVERIFY(!window->isVisible());

        QVERIFY(ModuleBinding::isInitialized());
        QCOMPARE(ModuleBinding::window(), window);
        QCOMPARE(ModuleBinding::arguments(), properties.arguments);
        // Relative to the program's folder, whatever the working directory.
        QCOMPARE(QString::fromStdString(ModuleBinding::assetsPath()),
                 QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("data/app_assets"));
    }

    void moduleThatRefusesGivesNoController()
    {
        // Makes the test module refuse to start. It is unset right after creation so that no later
        // test sees it.
        qputenv("QUILLMAR_TEST_MODULE_FAIL", "1");
        const QmViewControllerRef controller = QmViewControllerCreate(320, 200, Properties().create());
        qunsetenv("QUILLMAR_TEST_MODULE_FAIL");
        QCOMPARE(controller, nullptr);
        // The module had begun: it got its exit call.
        QVERIFY(!ModuleBinding::isInitialized());
    }

    // A next-frame callback is used once per registration. A second redraw without registering
    // again must not call it, and registering again makes the next frame call it.
    void nextFrameCallbackRunsOnceWhileHidden()
    {
        Running running;
        int frames = 0;
        QmEngineSetNextFrameCallback(running.engine(), &countCall, &frames);
        QmViewControllerForceRedraw(running.controller);
        QTRY_COMPARE(frames, 1);
        QmViewControllerForceRedraw(running.controller);
        // Leaves the second redraw time to call the callback wrongly before the count is checked.
        QTest::qWait(100);
        QCOMPARE(frames, 1);
        QmEngineSetNextFrameCallback(running.engine(), &countCall, &frames);
        QmViewControllerForceRedraw(running.controller);
        QTRY_COMPARE(frames, 2);
    }

    // Only http and https addresses with a host and no space are opened. Other schemes, a missing
    // host, a space, a relative path and an empty string are refused.
    void urlLauncher_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://quillmar.example/recus/42.pdf?x=1#p" << true;
        QTest::newRow("http") << "http://quillmar.example/" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://quillmar.example/a" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("mailto") << "mailto:direction@quillmar.example" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https:///chemin" << false;
        QTest::newRow("space") << "https://quill mar.example/" << false;
        QTest::newRow("relative") << "/api/contracts/3/document" << false;
        QTest::newRow("empty") << "" << false;
    }

    // A fake opener records each address it is given, so the test can check what was handed to the
    // desktop without opening a browser.
    void urlLauncher()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        // The desktop's opener, as the only program on the path: it notes each address it is given.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString log = folder.filePath("opened.log");
        QFile opener(folder.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The script appends its first argument as one line to the log.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + log.toUtf8() + "\"\n");
        opener.close();
        QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The temporary folder becomes the whole search path, so only the fake opener can be
        // found.
        qputenv("PATH", folder.path().toUtf8());

        Running running;
        QmUrlLauncherPluginRegister(QmEngineGetPluginRegistrar(running.engine(), QM_URL_LAUNCHER_PLUGIN_KEY));
        const bool result = test::waitFor(quillmar::openExternalUrl(url));
        // PATH is restored before any comparison, because a failing QCOMPARE returns from the test
        // and would leave the fake search path for the rest of the run.
        qputenv("PATH", path);
        QCOMPARE(result, opened);
        // Reads the log's non-empty lines; no file yields an empty list.
        const auto logged = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                                  : QStringList();
        };
        if (!opened) {
            // Refused before any program starts.
            QVERIFY(logged().isEmpty());
            return;
        }
        // The opener runs as a separate process, so its line can appear after the call has
        // returned true; up to ten seconds are allowed.
        QTRY_COMPARE_WITH_TIMEOUT(logged().size(), 1, 10000);
        // Compared as parsed URLs, so the recorded address must stand for the same URL as the row.
        QCOMPARE(QUrl(logged().front()), QUrl(url));
    }

    // No launcher plugin is registered here, so opening an address yields false.
    void withoutLauncherNothingOpens()
    {
        Running running;
        QVERIFY(!test::waitFor(quillmar::openExternalUrl("https://quillmar.example/")));
    }

    // After the host plugins are registered, a registrar looked up twice by one key is the same
    // object and belongs to the controller's view. Each plugin answers as declared: push core does
    // not implement initializeCore, secure storage reports an "unsupported" error for read, and
    // the URL launcher does not implement canLaunch.
    void hostPluginsAnswerAsDeclared()
    {
        Running running;
        RegisterHostPlugins(running.engine());
        QmPluginRegistrarRef registrar = QmEngineGetPluginRegistrar(running.engine(), QM_SECURE_STORAGE_PLUGIN_KEY);
        QCOMPARE(QmEngineGetPluginRegistrar(running.engine(), QM_SECURE_STORAGE_PLUGIN_KEY), registrar);
        QCOMPARE(QmPluginRegistrarGetView(registrar), QmViewControllerGetView(running.controller));

        const MethodResult push = test::waitFor(callPlugin(QM_PUSH_CORE_CHANNEL, "initializeCore"));
        QCOMPARE(push.kind, MethodResult::Kind::NotImplemented);
        const MethodResult storage = test::waitFor(callPlugin(QM_SECURE_STORAGE_CHANNEL, "read"));
        QCOMPARE(storage.kind, MethodResult::Kind::Error);
        QCOMPARE(storage.errorCode, std::string("unsupported"));
        const MethodResult unknown = test::waitFor(callPlugin(QM_URL_LAUNCHER_CHANNEL, "canLaunch"));
        QCOMPARE(unknown.kind, MethodResult::Kind::NotImplemented);
    }

    void systemFontReloadReachesTheModule()
    {
        Running running;
        int changes = 0;
        // The handler counts only the font-change method and answers every call with success.
        ModuleBinding::setMethodHandler(quillmar::engine::kSystemChannel, [&](const MethodCall &call) {
            if (call.method == quillmar::engine::kSystemFontsChanged)
                ++changes;
            return MethodResult::success({});
        });
        // Reloading the system fonts must reach the module exactly once as the font-change method
        // on the system channel.
        QmEngineReloadSystemFonts(running.engine());
        QTRY_COMPARE(changes, 1);
    }

    // A key press given to the host's top-level window is passed on to the view, where the filter
    // counts it. A non-key event is not handled: the call returns false and the count stays at 1.
    void topLevelKeysGoToTheView()
    {
        Running running;
        auto *view = static_cast<QWindow *>(QmViewGetNativeWindow(QmViewControllerGetView(running.controller)));
        QWindow topLevel;
        QSignalSpy destroyed(view, &QObject::destroyed);
        int keys = 0;
        class KeyCounter : public QObject {
        public:
            explicit KeyCounter(int *count) : m_count(count) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::KeyPress)
                    ++*m_count;
                return false;
            }
            int *m_count;
        } counter(&keys);
        view->installEventFilter(&counter);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QmViewControllerHandleTopLevelEvent(running.controller, &topLevel, &key);
        QCOMPARE(keys, 1);
        QEvent other(QEvent::WindowActivate);
        QVERIFY(!QmViewControllerHandleTopLevelEvent(running.controller, &topLevel, &other));
        QCOMPARE(keys, 1);
        // The filter is removed because counter, a local, goes out of scope while the view lives
        // on.
        view->removeEventFilter(&counter);
    }

    // Created on the heap so the test can destroy the controller while a call is still waiting for
    // its answer.
    void destroyingShutsTheModuleDown()
    {
        auto *running = new Running();
        // The launcher channel gets a handler that never replies, so openExternalUrl stays pending
        // until shutdown.
        QmMessengerSetHandler(QmEngineGetMessenger(running->engine()), QM_URL_LAUNCHER_CHANNEL, &neverAnswer, nullptr);
        QPointer<QWindow> view =
            static_cast<QWindow *>(QmViewGetNativeWindow(QmViewControllerGetView(running->controller)));
        QCoro::Task<bool> pending = quillmar::openExternalUrl("https://quillmar.example/");
        // Gives the call time to be sent; it must still be waiting afterwards.
        QTest::qWait(50);
        QVERIFY(!pending.isReady());
        delete running;
        // An unanswered call ends with false instead of hanging; the module is gone with its view.
        QVERIFY(pending.isReady());
        // Destroying the controller completes the pending call with false within the delete
        // itself, shuts the module down and destroys the view, which the QPointer then shows as
        // null.
        QVERIFY(!test::waitFor(std::move(pending)));
        QVERIFY(!ModuleBinding::isInitialized());
        QVERIFY(view.isNull());
    }

    // The value of each credential parameter is masked with *** whatever the letter case, with &,
    // ; or # marking where the value ends. The token of an authorisation header is masked too.
    // Names that only contain a credential word, and plain prose, are left as they are.
    void redactsCredentials_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("printed");
        QTest::newRow("the toolkit's launcher warning")
            << "Unable to detect a web browser to launch 'http://127.0.0.1:8765/portal/handoff?ticket=tk-9f2'"
            << "Unable to detect a web browser to launch 'http://127.0.0.1:8765/portal/handoff?ticket=***'";
        QTest::newRow("among other parameters, any case") << "GET /recu?id=4&Access_Token=abc.def-1&page=2#haut"
                                                          << "GET /recu?id=4&Access_Token=***&page=2#haut";
        QTest::newRow("every credential of an address")
            << "https://x.example/a?password=s3cr%C3%A9t&code=AB12-CD34;signature=ff00&refresh_token=r1"
            << "https://x.example/a?password=***&code=***;signature=***&refresh_token=***";
        QTest::newRow("authorisation header") << "Authorization: Bearer eyJhbGciOi.x.y sent"
                                              << "Authorization: Bearer *** sent";
        QTest::newRow("look-alike names are left") << "https://x.example/?tickets=3&mytoken=2&code_postal=1"
                                                   << "https://x.example/?tickets=3&mytoken=2&code_postal=1";
        QTest::newRow("prose is left") << "the token expired; enter the code again"
                                       << "the token expired; enter the code again";
    }

    void redactsCredentials()
    {
        QFETCH(QString, message);
        QFETCH(QString, printed);
        // redactSecrets must turn each message into exactly the printed text.
        QCOMPARE(redactSecrets(message), printed);
    }

    // A null monitor must give the primary screen's value. QUILLMAR_EXPECTED_DPI, when set, fixes
    // the expected value. Otherwise it is 96 times the device pixel ratio, rounded: a ratio of 1.5
    // gives 144.
    void monitorDpi()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const unsigned int dpi = QmGetDpiForMonitor(screen);
        QCOMPARE(QmGetDpiForMonitor(nullptr), dpi);
        const QByteArray expected = qgetenv("QUILLMAR_EXPECTED_DPI");
        if (!expected.isEmpty())
            QCOMPARE(dpi, expected.toUInt());
        else
            QCOMPARE(dpi, static_cast<unsigned int>(std::lround(96 * screen->devicePixelRatio())));
    }
};

// Creates the application object that the windows, timers and event loop of these tests need, then
// runs every slot.
QTEST_MAIN(TestEngine)
#include "test_engine.moc"
