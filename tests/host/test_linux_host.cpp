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

bool copyInto(const QString &source, const QString &target) {
    QFile::remove(target);
    return QFile::copy(source, target);
}

struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray errors;
    QJsonObject report;
};

} // namespace

class TestLinuxHost : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_bundle;
    QString m_bare;

    bool layBundle(const QString &folder, bool withModule) {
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
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
        Run result;
        const QString reportPath = m_root.filePath("report.json");
        QFile::remove(reportPath);
        QProcessEnvironment env = environment;
        env.insert("QUILLMAR_TEST_MODULE_REPORT", reportPath);
        QProcess process;
        process.setProcessEnvironment(env);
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
        result.errors = process.readAllStandardError();
        QFile file(reportPath);
        if (file.open(QIODevice::ReadOnly))
            result.report = QJsonDocument::fromJson(file.readAll()).object();
        return result;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        m_bundle = m_root.filePath("bundle");
        m_bare = m_root.filePath("bare");
        QVERIFY(layBundle(m_bundle, true));
        QVERIFY(layBundle(m_bare, false));
    }

    void startsShowsAndClosesWithZero_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("forwarded");
        QTest::newRow("no arguments") << QStringList() << QStringList();
        QTest::newRow("two arguments, in order")
            << QStringList{"--établissement", "deux mots"} << QStringList{"--établissement", "deux mots"};
        QTest::newRow("empty argument kept") << QStringList{"", "-platform"} << QStringList{"", "-platform"};
    }

    void startsShowsAndClosesWithZero() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, forwarded);
        const Run result = run(m_bundle + "/quill_mar", arguments);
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
        QCOMPARE(report["openedUrls"].toArray(),
                 (QJsonArray{"https://quillmar.example/portail?eleve=%C3%A9"}));
    }

    void invalidUtf8ArgumentArrivesEmpty() {
        // QProcess would encode the bytes as UTF-8; the shell passes them raw.
        const Run result = run(
            "/bin/sh", {"-c", R"sh(exec "$0" "$(printf '\377\376')" "après")sh", m_bundle + "/quill_mar"});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.report["arguments"].toVariant().toStringList(),
                 (QStringList{QString(), QString::fromUtf8("après")}));
    }

    void failsWithOne_data() {
        QTest::addColumn<bool>("withModule");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("missing module")
            << false << QString() << QByteArray("cannot load the application module");
        QTest::newRow("module refuses to start")
            << true << QString("QUILLMAR_TEST_MODULE_FAIL") << QByteArray("did not start");
        QTest::newRow("no display") << true << QString("-DISPLAY") << QByteArray("no display");
    }

    void failsWithOne() {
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
