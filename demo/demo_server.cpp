// The school service's API with its seeded demo data, on the loopback interface, for trying the
// client by hand. Accounts get fresh passwords and access codes at every start.
#include "support/fake_api.h"
#include "support/fake_server.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTextStream>
#include <QtNetwork/QHostAddress>

#include <cstdio>

namespace {

constexpr quint16 kDefaultPort = 8765;

std::optional<quint16> portFrom(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return kDefaultPort;
    bool ok = false;
    const uint port = arguments.first().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

void printAccounts(QTextStream &out, const QString &baseUrl, const FakeApi &api)
{
    out << "Serveur de démonstration Quillmar : " << baseUrl << "/\n\n";
    out << QStringLiteral("%1  %2  %3  %4\n")
               .arg(QStringLiteral("Rôle"), -20)
               .arg(QStringLiteral("E-mail"), -38)
               .arg(QStringLiteral("Mot de passe"), -16)
               .arg(QStringLiteral("Code d’accès"));
    for (const FakeAccount &account : api.accounts()) {
        out << QStringLiteral("%1  %2  %3  %4\n")
                   .arg(account.role, -20)
                   .arg(account.email, -38)
                   .arg(account.password, -16)
                   .arg(account.accessCode.isEmpty() ? QStringLiteral("—") : account.accessCode);
    }
    out << "\nPrêt." << Qt::endl;
}

// One line of JSON per request received, for a test that drives the client from outside and then
// checks what reached the server. Sign-in bodies carry passwords and codes: only their path is kept.
void journalRequests(FakeServer &server, QFile &journal)
{
    QObject::connect(&server, &FakeServer::requestReceived, &journal, [&journal](const RecordedRequest &request) {
        QJsonObject line{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                         {QStringLiteral("target"), request.target}};
        if (!request.path.startsWith(QStringLiteral("/api/auth")))
            line.insert(QStringLiteral("body"), QString::fromUtf8(request.body));
        journal.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        journal.flush();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmar_demo_server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("API de démonstration Quillmar sur 127.0.0.1."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("port"), QStringLiteral("Port d’écoute (8765 par défaut)."));
    const QCommandLineOption journalOption(QStringLiteral("journal"),
                                           QStringLiteral("Écrit chaque requête reçue dans ce fichier (JSON, une ligne par requête)."),
                                           QStringLiteral("fichier"));
    parser.addOption(journalOption);
    parser.process(application);

    QTextStream err(stderr);
    const std::optional<quint16> port = portFrom(parser.positionalArguments());
    if (!port) {
        err << "Port invalide : " << parser.positionalArguments().first() << Qt::endl;
        return 2;
    }

    FakeServer server;
    // Loopback only: the demo data and its passwords must not be reachable from the network.
    if (server.listen(QHostAddress::LocalHost, *port) != *port) {
        err << "Impossible d’écouter sur 127.0.0.1:" << *port << Qt::endl;
        return 1;
    }
    FakeApi api(server);

    QFile journal(parser.value(journalOption));
    if (parser.isSet(journalOption)) {
        if (!journal.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            err << "Impossible d’écrire le journal des requêtes : " << journal.fileName() << Qt::endl;
            return 1;
        }
        journalRequests(server, journal);
    }

    QTextStream out(stdout);
    printAccounts(out, QStringLiteral("http://127.0.0.1:%1").arg(*port), api);
    return QCoreApplication::exec();
}
