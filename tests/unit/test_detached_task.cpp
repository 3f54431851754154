// Operations nobody awaits: whatever escapes them reaches the one handler, later as well as at once.
#include "services/api_exception.h"
#include "services/detached_task.h"

#include <QtTest/QtTest>
#include <qcoro/qcorotimer.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

QCoro::Task<> failAfter(std::chrono::milliseconds wait, int kind)
{
    if (wait.count() > 0)
        co_await QCoro::sleepFor(wait);
    if (kind == 1)
        throw std::runtime_error("broken invariant");
    if (kind == 2)
        throw ApiException(QStringLiteral("network_error"), QStringLiteral("Connexion impossible pour ana@ecole.test"));
}

} // namespace

class DetachedTaskTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reported.clear();
        quillmar::setUnhandledFailureHandler([this](const QString &what) { reported.append(what); });
    }
    void cleanup()
    {
        quillmar::setUnhandledFailureHandler([](const QString &what) {
            qFatal("A detached operation failed: %s", qPrintable(what));
        });
    }

    void escapingFailuresReachTheHandler_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("success") << 0 << 0 << QString();
        QTest::newRow("failure at once") << 0 << 1 << QStringLiteral("broken invariant");
        QTest::newRow("failure after a wait") << 50 << 1 << QStringLiteral("broken invariant");
        // Only the code: an API message can quote what the user typed.
        QTest::newRow("api failure") << 20 << 2 << QStringLiteral("ApiException network_error");
    }
    void escapingFailuresReachTheHandler()
    {
        QFETCH(int, waitMs);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        quillmar::startDetached(failAfter(std::chrono::milliseconds(waitMs), kind));
        QTest::qWait(waitMs + 100);
        QCOMPARE(reported, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

private:
    QStringList reported;
};

QTEST_GUILESS_MAIN(DetachedTaskTest)
#include "test_detached_task.moc"
