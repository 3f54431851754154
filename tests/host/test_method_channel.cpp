// The plain C++ pieces under every plug-in call: the channel codec, the messenger's routing and
// the launcher's address policy.
#include "core/messenger.h"
#include "core/method_codec.h"
#include "url_launcher/web_address.h"

#include <deque>
#include <functional>
#include <limits>
#include <QtTest/QtTest>

using quillmar::engine::ChannelValue;
using quillmar::engine::Messenger;
using quillmar::engine::MethodCall;
using quillmar::engine::MethodCodec;
using quillmar::engine::MethodResult;
using Bytes = MethodCodec::Bytes;

// Registers ChannelValue with Qt's meta-type system so it can be a QTest data column and be read
// back by QFETCH.
Q_DECLARE_METATYPE(ChannelValue)

namespace {

// Runs posted work only when the test says so, which shows what happens before and after.
struct Queue {
    // Posted work waits here in order until drain() runs it.
    std::deque<std::function<void()>> tasks;
    Messenger::Post post()
    {
        return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
    }
    void drain()
    {
        // Emptiness is checked again on each round, so work that a task posts while running also
        // runs in the same drain. The task is moved out and popped before it runs, so the queue is
        // already consistent when it does.
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }
};

// Records every run of a reply. The calls count lets a test check that a reply came exactly once,
// and not before the queue was drained.
struct Answer {
    int calls = 0;
    bool hasAnswer = false;
    Bytes bytes;
    Messenger::Reply reply()
    {
        // Captures this, so the Answer must outlive every run of this reply. The shutdown test
        // declares its Answers outside the messenger's block for that reason.
        return [this](bool answered, const Bytes &answer) {
            ++calls;
            hasAnswer = answered;
            bytes = answer;
        };
    }
};

// Each int is cut to its low byte by the cast, so rows can be written as tags and small numbers,
// and 0xff gives 255.
Bytes bytes(std::initializer_list<int> values)
{
    Bytes out;
    for (int value : values)
        out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

} // namespace

class TestMethodChannel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row must come back equal after encoding and decoding. The rows cover the most negative
    // int64, a negative fraction, non-ASCII UTF-8, empty text, and a map whose keys are listed "z"
    // before "a" with a list and a map nested inside.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<ChannelValue>("value");
        QTest::newRow("null") << ChannelValue();
        QTest::newRow("false") << ChannelValue(false);
        QTest::newRow("int64 min") << ChannelValue(std::numeric_limits<std::int64_t>::min());
        QTest::newRow("double") << ChannelValue(-0.125);
        QTest::newRow("utf-8 text") << ChannelValue("Élève n°3 — ✓");
        QTest::newRow("empty text") << ChannelValue("");
        QTest::newRow("nested, keys in order")
            << ChannelValue(ChannelValue::Map{{"z", ChannelValue::List{1, "deux", ChannelValue::Map{{"a", true}}}},
                                              {"a", ChannelValue()}});
    }

    void valuesRoundTrip()
    {
        QFETCH(ChannelValue, value);
        const Bytes encoded = MethodCodec::encodeValue(value);
        // The size is passed explicitly and the result converts to false when decoding fails, so
        // both the success check and the dereference are needed.
        const auto decoded = MethodCodec::decodeValue(encoded.data(), encoded.size());
        QVERIFY(decoded);
        QVERIFY(*decoded == value);
    }

    // Every row here must be refused, including input that is short, forged, has leftover bytes,
    // or nests too deep.
    void malformedValuesAreRejected_data()
    {
        QTest::addColumn<Bytes>("input");
        QTest::newRow("empty") << Bytes{};
        QTest::newRow("unknown tag") << bytes({9});
        QTest::newRow("truncated int") << bytes({3, 1, 2, 3});
        QTest::newRow("text longer than input") << bytes({5, 10, 0, 0, 0, 'a'});
        QTest::newRow("forged list count") << bytes({6, 0xff, 0xff, 0xff, 0x7f, 0});
        QTest::newRow("trailing bytes") << bytes({0, 0});
        // Starts as 200 copies of byte 6. After each inserted block the index moves 5 while the
        // size grows by 4, giving 6,1,0,0,0,6,1,0,0,0,… and ending after 199 inserts, once i
        // reaches the end.
        Bytes deep(200, 6);
        for (std::size_t i = 1; i < deep.size(); i += 5)
            deep.insert(deep.begin() + static_cast<long>(i), {1, 0, 0, 0});
        QTest::newRow("nesting too deep") << deep;
    }

    void malformedValuesAreRejected()
    {
        QFETCH(Bytes, input);
        // An empty vector may give a null data(); it is passed with size 0 and must still be
        // refused.
        QVERIFY(!MethodCodec::decodeValue(input.data(), input.size()));
    }

    void callsAndResults()
    {
        const MethodCall call{"launch", ChannelValue::Map{{"url", "https://a.example/"}}};
        const Bytes encoded = MethodCodec::encodeMethodCall(call);
        const auto decoded = MethodCodec::decodeMethodCall(encoded.data(), encoded.size());
        QVERIFY(decoded);
        QCOMPARE(decoded->method, call.method);
        QVERIFY(decoded->arguments == call.arguments);
        // A value that is no call is refused.
        const Bytes text = MethodCodec::encodeValue("launch");
        QVERIFY(!MethodCodec::decodeMethodCall(text.data(), text.size()));

        // The error result carries a code, a message and a details value (4), and all three must
        // survive the round trip.
        const Bytes error = MethodCodec::encodeResult(MethodResult::error("unsupported", "non", 4));
        // decodeResult returns a MethodResult rather than an optional, so a failure shows in its
        // kind, not as a missing value.
        const MethodResult failed = MethodCodec::decodeResult(error.data(), error.size());
        QCOMPARE(failed.kind, MethodResult::Kind::Error);
        QCOMPARE(failed.errorCode, std::string("unsupported"));
        QCOMPARE(failed.errorMessage, std::string("non"));
        QVERIFY(failed.value == ChannelValue(4));

        // Not-implemented encodes to no bytes at all, and zero bytes, even from a null pointer,
        // decode back to NotImplemented.
        QVERIFY(MethodCodec::encodeResult(MethodResult::notImplemented()).empty());
        QCOMPARE(MethodCodec::decodeResult(nullptr, 0).kind, MethodResult::Kind::NotImplemented);
        // A valid value that is not a result envelope becomes an Error with code
        // "malformed_answer" instead of being dropped.
        const Bytes notEnvelope = MethodCodec::encodeValue(ChannelValue::List{7, true});
        const MethodResult odd = MethodCodec::decodeResult(notEnvelope.data(), notEnvelope.size());
        QCOMPARE(odd.kind, MethodResult::Kind::Error);
        QCOMPARE(odd.errorCode, std::string("malformed_answer"));
    }

    void messageReachesTheOtherSideAndAnswersLater()
    {
        Queue queue;
        Messenger messenger(queue.post());
        QString seen;
        messenger.setHandler(Messenger::Side::Platform, "canal",
                             [&](const std::string &channel, const Bytes &message, Messenger::ResponseId id) {
            seen = QString::fromStdString(channel) + ":" + QString::number(message.size());
            // The first respond for an id succeeds. The second with the same id returns false, so
            // a request is answered at most once.
            QVERIFY(messenger.respond(id, bytes({1, 2})));
            QVERIFY(!messenger.respond(id, bytes({3})));
        });
        Answer answer;
        // A handler on the sender's own side is not the receiver.
        messenger.setHandler(Messenger::Side::Module, "canal", [](auto &&...) { QFAIL("own side"); });
        messenger.send(Messenger::Side::Module, "canal", bytes({5, 6, 7}), answer.reply());
        // send only posts work, so nothing is delivered or answered until the queue runs.
        QCOMPARE(answer.calls, 0);
        queue.drain();
        QCOMPARE(seen, QString("canal:3"));
        QCOMPARE(answer.calls, 1);
        QVERIFY(answer.hasAnswer);
        QCOMPARE(answer.bytes, bytes({1, 2}));
    }

    // With no handler at all, the reply still comes exactly once and only after the drain, marked
    // as not answered.
    void nobodyAnswers()
    {
        Queue queue;
        Messenger messenger(queue.post());
        Answer noHandler;
        messenger.send(Messenger::Side::Module, "absent", bytes({1}), noHandler.reply());
        QCOMPARE(noHandler.calls, 0);
        queue.drain();
        QCOMPARE(noHandler.calls, 1);
        QVERIFY(!noHandler.hasAnswer);

        // The handler goes away between send and delivery.
        messenger.setHandler(Messenger::Side::Platform, "canal", [](auto &&...) {});
        Answer removed;
        messenger.send(Messenger::Side::Module, "canal", bytes({1}), removed.reply());
        // Passing nullptr removes the handler. The send queued before the removal then finds no
        // receiver, answers "not answered", and leaves no pending id behind.
        messenger.setHandler(Messenger::Side::Platform, "canal", nullptr);
        queue.drain();
        QCOMPARE(removed.calls, 1);
        QVERIFY(!removed.hasAnswer);
        QCOMPARE(messenger.pendingCount(), std::size_t(0));
    }

    // The handler never responds, so after the drain the request stays pending with no reply.
    // shutdown() then answers it at once as not answered.
    void shutdownAnswersWhatIsPending()
    {
        Queue queue;
        Answer pending;
        Answer afterwards;
        {
            Messenger messenger(queue.post());
            messenger.setHandler(Messenger::Side::Platform, "canal", [](auto &&...) {});
            messenger.send(Messenger::Side::Module, "canal", bytes({1}), pending.reply());
            queue.drain();
            QCOMPARE(pending.calls, 0);
            QCOMPARE(messenger.pendingCount(), std::size_t(1));
            messenger.shutdown();
            QCOMPARE(pending.calls, 1);
            QVERIFY(!pending.hasAnswer);
            // Sent after shutdown(). The work it posts outlives the messenger and is run by the
            // drain below.
            messenger.send(Messenger::Side::Module, "canal", bytes({1}), afterwards.reply());
        }
        // Work posted by a messenger that is gone does nothing.
        queue.drain();
        QCOMPARE(afterwards.calls, 0);
    }

    // Only http and https count, in any letter case, with a non-empty host. Rows with no host,
    // other schemes, whitespace, control characters or a backslash must all be refused.
    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << "https://quillmar.example/recu.pdf" << true;
        QTest::newRow("http with port and query") << "http://quillmar.example:8080/?a=1#x" << true;
        QTest::newRow("capitals") << "HtTpS://QUILLMAR.example" << true;
        QTest::newRow("user info") << "https://moi@quillmar.example/" << true;
        QTest::newRow("ipv6") << "https://[::1]:443/" << true;
        QTest::newRow("empty ipv6") << "https://[]/" << false;
        QTest::newRow("no host") << "https:///etc/passwd" << false;
        QTest::newRow("port only") << "https://:443/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("mailto") << "mailto:a@b.example" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("scheme only") << "https:" << false;
        QTest::newRow("space") << "https://a.example/b c" << false;
        QTest::newRow("newline") << "https://a.example/\n" << false;
        QTest::newRow("backslash") << "https://a.example\\@evil.example" << false;
        QTest::newRow("scheme prefix of another") << "httpsx://a.example" << false;
        QTest::newRow("empty") << "" << false;
    }

    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QCOMPARE(quillmar::plugins::isWebAddress(address.toStdString()), web);
    }
};

// Builds main() on a QCoreApplication without a GUI, which is enough for these slots.
QTEST_GUILESS_MAIN(TestMethodChannel)
#include "test_method_channel.moc"
