// openExternalUrl over a module messenger of the test's own, without an engine: what the module
// sends, and how every kind of answer ends.
#include "app/open_external_url.h"
#include "core/method_codec.h"
#include "module_binding.h"

#include "support/wait_for.h"
#include <optional>
#include <qcoro/qcorotask.h>

#include <QtTest/QtTest>

using quillmar::engine::ChannelValue;
using quillmar::engine::MethodCodec;
using quillmar::engine::MethodResult;
using quillmar::engine::ModuleBinding;

// Lets std::optional<MethodResult> be a QTest data column, with an empty optional meaning no
// answer.
Q_DECLARE_METATYPE(std::optional<MethodResult>)

namespace {

// The platform side as the test wants it: it records the call and answers at once, later, or
// never (nullopt answer means "nobody answered").
struct FakePlatform {
    // Keeps the channel and decoded call from the last send. call stays empty if the bytes were
    // not a method call.
    std::string channel;
    std::optional<quillmar::engine::MethodCall> call;
    // An empty answer sends zero bytes, which the codec reads back as NotImplemented, as for a
    // channel with no launcher.
    std::optional<MethodResult> answer;
    // When true, the reply is queued on the event loop, so openExternalUrl must wait for it
    // instead of receiving it during send.
    bool answerLater = false;

    // Static with a void *self so it fits the plain function-pointer messenger table; self is the
    // FakePlatform that context() put in that table.
    static void send(void *self, const char *channel, const uint8_t *data, size_t size, QmModuleReply reply,
                     void *userData)
    {
        auto *platform = static_cast<FakePlatform *>(self);
        platform->channel = channel;
        platform->call = MethodCodec::decodeMethodCall(data, size);
        const MethodCodec::Bytes bytes =
            platform->answer ? MethodCodec::encodeResult(*platform->answer) : MethodCodec::Bytes{};
        // Copies the bytes, so a queued reply still owns them after send returns. No bytes are
        // passed as a null pointer with size 0.
        auto answer = [bytes, reply, userData] {
            reply(bytes.empty() ? nullptr : bytes.data(), bytes.size(), userData);
        };
        if (platform->answerLater)
            QMetaObject::invokeMethod(QCoreApplication::instance(), answer, Qt::QueuedConnection);
        else
            answer();
    }
    // No-ops, because openExternalUrl only sends.
    static void setHandler(void *, const char *, QmModuleMessageHandler, void *) {}
    static void sendResponse(void *, QmModuleResponseRef, const uint8_t *, size_t) {}

    // Zero-initialized apart from the current ABI version and a messenger bound to this, so the
    // platform must outlive the binding's use of it.
    QmModuleContext context()
    {
        QmModuleContext result{};
        result.abi_version = QM_MODULE_ABI_VERSION;
        result.messenger = QmModuleMessenger{this, &send, &setHandler, &sendResponse};
        return result;
    }
};

} // namespace

class TestOpenExternalUrl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and resets the binding, so every test starts uninitialized.
    void cleanup() { ModuleBinding::reset(); }

    void answers_data()
    {
        QTest::addColumn<std::optional<MethodResult>>("answer");
        QTest::addColumn<bool>("later");
        QTest::addColumn<bool>("opened");
        // Only a success carrying true opens. false, a non-bool value, an error and no answer all
        // end as not opened.
        QTest::newRow("true at once") << std::optional(MethodResult::success(true)) << false << true;
        QTest::newRow("true later") << std::optional(MethodResult::success(true)) << true << true;
        QTest::newRow("false") << std::optional(MethodResult::success(false)) << true << false;
        QTest::newRow("not a bool") << std::optional(MethodResult::success("oui")) << true << false;
        QTest::newRow("error") << std::optional(MethodResult::error("x", "y")) << true << false;
        QTest::newRow("no launcher") << std::optional<MethodResult>() << true << false;
    }

    void answers()
    {
        QFETCH(std::optional<MethodResult>, answer);
        QFETCH(bool, later);
        QFETCH(bool, opened);
        FakePlatform platform;
        platform.answer = answer;
        platform.answerLater = later;
        const QmModuleContext context = platform.context();
        QVERIFY(ModuleBinding::initialize(&context));

        // The non-ASCII query checks that the sent "url" argument matches the address exactly.
        const QString url = QStringLiteral("https://quillmar.example/contrats/7?signé=1");
        QCOMPARE(test::waitFor(quillmar::openExternalUrl(url)), opened);
        QCOMPARE(platform.channel, std::string("quillmar.url_launcher"));
        QVERIFY(platform.call);
        QCOMPARE(platform.call->method, std::string("launch"));
        const ChannelValue *sent = platform.call->arguments.member("url");
        QVERIFY(sent && sent->as<std::string>());
        QCOMPARE(QString::fromStdString(*sent->as<std::string>()), url);
    }

    void withoutEngineNothingOpens()
    {
        // cleanup() after answers() has reset the binding, so there is no messenger and the call
        // must end as false.
        QVERIFY(!ModuleBinding::isInitialized());
        QVERIFY(!test::waitFor(quillmar::openExternalUrl("https://quillmar.example/")));
    }

    void contextOfAnotherVersionIsRefused()
    {
        FakePlatform platform;
        QmModuleContext context = platform.context();
        // A context one ABI version too new is refused, and so is a null context; neither leaves
        // the binding initialized.
        context.abi_version = QM_MODULE_ABI_VERSION + 1;
        QVERIFY(!ModuleBinding::initialize(&context));
        QVERIFY(!ModuleBinding::initialize(nullptr));
        QVERIFY(!ModuleBinding::isInitialized());
    }
};

QTEST_GUILESS_MAIN(TestOpenExternalUrl)
#include "test_open_external_url.moc"
