// The Linux host program, started as a user would start it, from a bundle laid out in a
// temporary folder with the test module as its application module.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

constexpr int kStartTimeoutMs = 60000;
// A one-time sign-in ticket: the scenario opens an address that carries it.
constexpr const char *kTicket = "tk-81f0c2d9e6a4";

// Stands in for the desktop's opener: notes where its error output goes and the address it was
// given, then fails loudly, the way a real one does when it finds no browser, with the address in
// its message.
constexpr const char *kFakeOpener = R"sh(#!/bin/sh
printf '%s %s\n' "$(/usr/bin/readlink /proc/self/fd/2)" "$1" >> "$QUILLMAR_TEST_OPENED_LOG"
echo "xdg-open: no method available for opening '$1'" >&2
exit 3
)sh";

bool copyInto(const QString &source, const QString &target)
{
    QFile::remove(target);
    return QFile::copy(source, target);
}

struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray errors;
    // Standard output and error together, in order.
    QByteArray output;
    QJsonObject report;
};

} // namespace

class TestLinuxHost : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_bundle;
    QString m_bare;
    QString m_openerFolder;
    QString m_emptyFolder;
    QString m_openedLog;

    // The environment of a run with the fake opener as the only program on the path, or with no
    // opener at all.
    QProcessEnvironment openerEnvironment(bool withOpener) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", withOpener ? m_openerFolder : m_emptyFolder);
        env.remove("BROWSER");
        env.remove("DEFAULT_BROWSER");
        env.insert("QUILLMAR_TEST_OPENED_LOG", m_openedLog);
        env.insert("QUILLMAR_TEST_MODULE_TICKET", kTicket);
        return env;
    }

    // What the opener was given, one line per start: where its error output went, a space, the
    // address.
    QStringList openerLog() const
    {
        QFile file(m_openedLog);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    bool layBundle(const QString &folder, bool withModule)
    {
        if (!QDir().mkpath(folder + "/data"))
            return false;
        const QStringList files = {HOST_PATH, ENGINE_PATH, URL_LAUNCHER_PATH, SECURE_STORAGE_PATH};
        for (const QString &file : files) {
            if (!copyInto(file, folder + "/" + QFileInfo(file).fileName()))
                return false;
        }
        QFile::setPermissions(folder + "/quill_mar", QFile::permissions(HOST_PATH) | QFileDevice::ExeOwner);
        return !withModule || copyInto(TEST_MODULE_PATH, folder + "/data/app.so");
    }

    Run run(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        Run result;
        const QString reportPath = m_root.filePath("report.json");
        QFile::remove(reportPath);
        QProcessEnvironment env = environment;
        env.insert("QUILLMAR_TEST_MODULE_REPORT", reportPath);
        QProcess process;
        process.setProcessEnvironment(env);
        QByteArray output;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                         [&] { output += process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError, &process, [&] {
            const QByteArray chunk = process.readAllStandardError();
            output += chunk;
            result.errors += chunk;
        });
        // Started from elsewhere: the host finds its data beside itself, not in the working folder.
        process.setWorkingDirectory(m_root.path());
        process.start(program, arguments);
        if (!process.waitForStarted(kStartTimeoutMs))
            return result;
        if (!process.waitForFinished(kStartTimeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            return result;
        }
        result.exitCode = process.exitCode();
        result.status = process.exitStatus();
        const QByteArray restOfErrors = process.readAllStandardError();
        result.errors += restOfErrors;
        result.output = output + process.readAllStandardOutput() + restOfErrors;
        QFile file(reportPath);
        if (file.open(QIODevice::ReadOnly))
            result.report = QJsonDocument::fromJson(file.readAll()).object();
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_bundle = m_root.filePath("bundle");
        m_bare = m_root.filePath("bare");
        QVERIFY(layBundle(m_bundle, true));
        QVERIFY(layBundle(m_bare, false));
        m_openerFolder = m_root.filePath("opener");
        m_emptyFolder = m_root.filePath("no-opener");
        m_openedLog = m_root.filePath("opened.log");
        QVERIFY(QDir().mkpath(m_openerFolder) && QDir().mkpath(m_emptyFolder));
        QFile opener(m_openerFolder + "/xdg-open");
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(kFakeOpener);
        opener.close();
        QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
    }

    void init() { QFile::remove(m_openedLog); }

    void startsShowsAndClosesWithZero_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("forwarded");
        QTest::newRow("no arguments") << QStringList() << QStringList();
        QTest::newRow("two arguments, in order")
            << QStringList{"--établissement", "deux mots"} << QStringList{"--établissement", "deux mots"};
        QTest::newRow("empty argument kept") << QStringList{"", "-platform"} << QStringList{"", "-platform"};
    }

    void startsShowsAndClosesWithZero()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, forwarded);
        const Run result = run(m_bundle + "/quill_mar", arguments, openerEnvironment(true));
        QVERIFY2(result.status == QProcess::NormalExit, result.errors.constData());
        QCOMPARE(result.exitCode, 0);
        const QJsonObject &report = result.report;
        QVERIFY2(!report.isEmpty(), result.errors.constData());
        QCOMPARE(report["arguments"].toVariant().toStringList(), forwarded);
        QVERIFY(report["embedded"].toBool());
        QVERIFY(!report["visibleBeforeFirstFrame"].toBool());
        QVERIFY(report["shown"].toBool());
        QCOMPARE(report["title"].toString(), QString("Quillmar"));
        QCOMPARE(report["geometry"].toArray(), (QJsonArray{10, 10, 1280, 720}));
        QCOMPARE(report["viewSize"].toArray(), (QJsonArray{1280, 720}));
        QVERIFY(report["webAddressOpened"].toBool());
        QVERIFY(!report["fileAddressOpened"].toBool());
        // The opener runs on its own, maybe after the host has ended.
        const QStringList expected{"/dev/null https://quillmar.example/portail?eleve=%C3%A9",
                                   QString("/dev/null https://quillmar.example/portal/handoff?ticket=") + kTicket};
        QTRY_COMPARE_WITH_TIMEOUT(openerLog(), expected, 10000);
    }

    // A hand-off address carries a credential: whether an opener is found or not, none of the
    // output holds the ticket. The opener's own complaint, which holds it, goes nowhere (above).
    void outputHoldsNoTicket_data()
    {
        QTest::addColumn<bool>("withOpener");
        QTest::newRow("no opener on the system") << false;
        QTest::newRow("opener that fails with the address") << true;
    }

    void outputHoldsNoTicket()
    {
        QFETCH(bool, withOpener);
        const Run result = run(m_bundle + "/quill_mar", {}, openerEnvironment(withOpener));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.report["handoffOpened"].toBool(), withOpener);
        if (withOpener)
            QTRY_COMPARE_WITH_TIMEOUT(openerLog().size(), 2, 10000);
        else
            QVERIFY(openerLog().isEmpty());
        QVERIFY2(!result.output.contains(kTicket), result.output.constData());
        // The module's own line about the address is printed, without its ticket.
        QVERIFY2(result.output.contains("hand-off address: https://quillmar.example/portal/handoff?ticket=***"),
                 result.output.constData());
    }

    void invalidUtf8ArgumentArrivesEmpty()
    {
        // QProcess would encode the bytes as UTF-8; the shell passes them raw.
        const Run result =
            run("/bin/sh", {"-c", R"sh(exec "$0" "$(printf '\377\376')" "après")sh", m_bundle + "/quill_mar"});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.report["arguments"].toVariant().toStringList(),
                 (QStringList{QString(), QString::fromUtf8("après")}));
    }

    void failsWithOne_data()
    {
        QTest::addColumn<bool>("withModule");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("missing module") << false << QString() << QByteArray("cannot load the application module");
        QTest::newRow("module refuses to start")
            << true << QString("QUILLMAR_TEST_MODULE_FAIL") << QByteArray("did not start");
        QTest::newRow("no display") << true << QString("-DISPLAY") << QByteArray("no display");
    }

    void failsWithOne()
    {
        QFETCH(bool, withModule);
        QFETCH(QString, variable);
        QFETCH(QByteArray, message);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (variable == "-DISPLAY") {
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            env.remove("QT_QPA_PLATFORM");
        } else if (!variable.isEmpty()) {
            env.insert(variable, "1");
        }
        const Run result = run((withModule ? m_bundle : m_bare) + "/quill_mar", {}, env);
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.errors.contains(message), result.errors.constData());
        // Never shown: the module's scenario never ran.
        QVERIFY(result.report.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLinuxHost)
#include "test_linux_host.moc"
