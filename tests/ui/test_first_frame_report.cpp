// The start-up benchmark's first-frame report: one line, for a frame drawn once the first screen
// is complete (never for the start-up spinner before it), and nothing after it.
#include "app/quillmar_app_state.h"
#include "app/root_view.h"
#include "quillmar_engine/first_frame_report.h"
#include "support/qml_harness.h"
#include "support/root_fixture.h"
#include "support/wait_for.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <chrono>

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QList<QByteArray> reportLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// The time a single well-formed report line gives, or -1.
qint64 reportedTime(const QList<QByteArray> &lines)
{
    if (lines.size() != 1 || !lines.front().startsWith("first-frame "))
        return -1;
    bool ok = false;
    const qint64 time = lines.front().mid(12).toLongLong(&ok);
    return ok ? time : -1;
}

// Draws a few more frames, each after a change of the scene.
bool drawFrames(QmlHarness &harness, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!harness.waitForFrame())
            return false;
    }
    return true;
}

} // namespace

class FirstFrameReportTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("first-frame-%1").arg(++m_count));
    }
    void cleanup()
    {
        qunsetenv(quillmar::kFirstFrameReportVariable);
        QmlHarness::verifyNoWarnings();
    }

    void reportsOneFrameDrawnAfterArmingWhenAsked()
    {
        QmlHarness harness;
        // Not asked: nothing is armed.
        QVERIFY(!quillmar::reportFirstFrame(harness.window()));
        harness.window()->show();
        QVERIFY(harness.waitForFrame());
        qputenv(quillmar::kFirstFrameReportVariable, QFile::encodeName(m_path));
        const qint64 armed = steadyNs();
        QVERIFY(quillmar::reportFirstFrame(harness.window()));
        QVERIFY(drawFrames(harness, 3));
        const qint64 reported = reportedTime(reportLines(m_path));
        QVERIFY2(reported > armed, reportLines(m_path).join('|').constData());
        QVERIFY(reported < steadyNs());
    }

    // The root arms the report when its home stops being the start-up spinner, whether the
    // restore ends at once (nobody signed in) or after the server's answer.
    void rootReportsOnceItsFirstScreenIsBuilt_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("screen");
        QTest::newRow("first start") << false << "welcomeScreen";
        QTest::newRow("restored session") << true << "dashboardScreen";
    }

    void rootReportsOnceItsFirstScreenIsBuilt()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, screen);
        RootFixture root;
        root.server.answer("/api/dashboard", FakeReply::ok(Json{{"metrics", {{"students", 12}}}}));
        root.server.answer("/api/devices", FakeReply::ok(Json::object()));
        if (signedIn) {
            test::waitFor(root.tokens->saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
            root.server.answer("/api/me",
                               FakeReply::ok(Json{{"user",
                                                   {{"id", 7},
                                                    {"identifier", "awa@ecole.test"},
                                                    {"first_name", "Awa"},
                                                    {"roles", Json::array({"ROLE_ADMIN"})},
                                                    {"establishment", {{"id", 5}, {"name", "École"}}},
                                                    {"establishments", {{{"id", 5}, {"name", "École"}}}}}}}));
            root.server.delay("/api/me", 1500);
        }
        qputenv(quillmar::kFirstFrameReportVariable, QFile::encodeName(m_path));
        root.harness.scene()->setVisible(false);
        root.harness.window()->show();
        const qint64 started = steadyNs();
        QVERIFY(quillmar::showRootView(root.harness.engine(), root.harness.window()));
        auto *rootItem = root.harness.find<QQuickItem>(QStringLiteral("quillmarApp"));
        QVERIFY(rootItem);
        auto *state = rootItem->property("appState").value<QuillmarAppState *>();
        QVERIFY(state);

        // The first screen's time: when the home leaves the spinner, or now if it already has.
        qint64 screenBuilt = state->home() == QuillmarAppState::Startup ? 0 : started;
        QObject::connect(state, &QuillmarAppState::rebuilt, rootItem, [state, &screenBuilt] {
            if (!screenBuilt && state->home() != QuillmarAppState::Startup)
                screenBuilt = steadyNs();
        });
        if (signedIn) {
            // The spinner turns and is drawn, frame after frame: none of those is the report.
            QVERIFY(drawFrames(root.harness, 2));
            QCOMPARE(state->home(), QuillmarAppState::Startup);
            QVERIFY(reportLines(m_path).isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(root.harness.find<QQuickItem>(screen), 10000);
        QVERIFY(screenBuilt > 0);
        QVERIFY(drawFrames(root.harness, 3));
        const QList<QByteArray> lines = reportLines(m_path);
        QVERIFY2(reportedTime(lines) >= screenBuilt, lines.join('|').constData());
        quillmar::disposeRootView();
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    int m_count = 0;
};

QTEST_MAIN(FirstFrameReportTest)
#include "test_first_frame_report.moc"
