// Checks that the Qt of the Windows SDK works where the client core needs it: the native TLS
// backend (Schannel) is there, and the SQLite driver, linked with the SDK's own SQLite, stores and
// reads back a bound text. Runs under Wine or on Windows; exit code 0 when every check holds, one
// line per failed check.

#include <cstdio>
#include <QtCore/QCoreApplication>
#include <QtNetwork/QSslSocket>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

namespace {

int failures = 0;

void check(bool condition, const char *what)
{
    if (!condition) {
        std::printf("FAIL: %s\n", what);
        ++failures;
    }
}

void checkTls()
{
    check(QSslSocket::availableBackends().contains(QStringLiteral("schannel")), "the Schannel TLS backend is there");
    check(QSslSocket::activeBackend() == QStringLiteral("schannel"), "Schannel is the TLS backend in use");
    check(QSslSocket::supportsSsl(), "TLS is supported");
}

void checkSqlite()
{
    const QString text = QStringLiteral("Élève – 1 500 FCFA");
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    database.setDatabaseName(QStringLiteral(":memory:"));
    check(database.open(), "an in-memory SQLite database opens");
    QSqlQuery query(database);
    check(query.exec(QStringLiteral("CREATE TABLE t (value TEXT)")), "a table is created");
    query.prepare(QStringLiteral("INSERT INTO t (value) VALUES (?)"));
    query.addBindValue(text);
    check(query.exec(), "a bound text is inserted");
    check(query.exec(QStringLiteral("SELECT value, sqlite_version() FROM t")) && query.next(), "the row reads back");
    check(query.value(0).toString() == text, "the text keeps its accents");
    check(!query.value(1).toString().isEmpty(), "SQLite tells its version");
    std::printf("sqlite %s\n", qPrintable(query.value(1).toString()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    checkTls();
    checkSqlite();
    if (failures == 0)
        std::printf("qt sdk: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
