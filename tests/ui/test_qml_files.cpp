// Every QML file of the module compiles: its syntax, its imports and the types it names. The test
// builds load the QML as written rather than compiled ahead of time, so a file that no view test
// opens would otherwise break only in the optimised builds or in front of a user.
#include "support/qml_harness.h"

#include <QtCore/QDirIterator>
#include <QtQml/QQmlComponent>
#include <QtTest/QtTest>

#include <memory>

class TestQmlFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_harness = std::make_unique<QmlHarness>(); }
    void cleanupTestCase() { m_harness.reset(); }
    void everyFileCompiles_data();
    void everyFileCompiles();

private:
    std::unique_ptr<QmlHarness> m_harness;
};

void TestQmlFiles::everyFileCompiles_data()
{
    QTest::addColumn<QString>("path");
    const QString root = QStringLiteral(":/qt/qml/Quillmar");
    QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext())
        paths << files.next();
    paths.sort();
    // The module is laid out by the build; finding none means the resources moved, not success.
    QVERIFY2(paths.size() > 1, "no QML file found under :/qt/qml/Quillmar");
    for (const QString &path : std::as_const(paths))
        QTest::newRow(qPrintable(path.mid(root.size() + 1))) << path;
}

void TestQmlFiles::everyFileCompiles()
{
    QFETCH(QString, path);
    QQmlComponent component(m_harness->engine(), QUrl(QStringLiteral("qrc") + path));
    QTRY_VERIFY_WITH_TIMEOUT(!component.isLoading(), 10000);
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(TestQmlFiles)
#include "test_qml_files.moc"
