#include "support/reader_bridge.h"

#include "support/test_waits.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtGui/QAccessible>
#include <QtTest/QTest>

bool startReaderBridge()
{
    if (QAccessible::isActive())
        return true;
    // Asking the accessibility bus for its address starts it, without telling the session that a
    // screen reader runs; the bridge comes up at its first question.
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
               QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")});
    if (!ask.waitForFinished(test::kWaitMs) || ask.exitCode() != 0) {
        qWarning("the accessibility bus did not answer: %s", ask.readAllStandardError().constData());
        return false;
    }
    return QTest::qWaitFor([] { return QAccessible::isActive(); }, test::kWaitMs);
}
