// How the project contracts read on their cards and in the signature dialog.
#include "screens/project_contract_management_screen/project_contracts_rules.h"

#include <QtTest/QtTest>

class ProjectContractsRulesTest : public QObject {
    Q_OBJECT

private slots:
    void status_data();
    void status();
    void card_data();
    void card();
    void activatesOnlyOnJsonTrue_data();
    void activatesOnlyOnJsonTrue();
    void signatureUrl_data();
    void signatureUrl();
};

void ProjectContractsRulesTest::status_data()
{
    QTest::addColumn<QByteArray>("status"); // JSON
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("color");
    QTest::newRow("signed") << QByteArray(R"("signe")") << "Signé"
                            << "#2E7D32";
    QTest::newRow("waiting") << QByteArray(R"("signature_en_attente")") << "Signature en attente"
                             << "#EF6C00";
    QTest::newRow("sent") << QByteArray(R"("envoye")") << "Envoyé"
                          << "#546E7A";
    QTest::newRow("archived") << QByteArray(R"("archive")") << "Archivé"
                              << "#757575";
    QTest::newRow("draft") << QByteArray(R"("brouillon")") << "Brouillon"
                           << "#546E7A";
    QTest::newRow("unknown") << QByteArray(R"("resilie")") << "Brouillon"
                             << "#546E7A";
    QTest::newRow("missing") << QByteArray("null") << "Brouillon"
                             << "#546E7A";
    QTest::newRow("not a text") << QByteArray("3") << "Brouillon"
                                << "#546E7A";
}

void ProjectContractsRulesTest::status()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, label);
    QFETCH(QString, color);
    const Json value = Json::parse(status.toStdString());
    QCOMPARE(project_contracts::statusLabel(value), label);
    QCOMPARE(project_contracts::statusColor(value), color);
}

void ProjectContractsRulesTest::card_data()
{
    QTest::addColumn<QByteArray>("contract");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("signedBy"); // empty: no line
    QTest::addColumn<bool>("isSigned");
    QTest::newRow("signed with signer")
        << QByteArray(R"({"client_name": "Collège A", "establishment": "Site Nord", "offer": "Transport",
                          "status": "signe", "signed_by": "M. Assi"})")
        << "Collège A"
        << "Site Nord · Transport"
        << "Signé par M. Assi" << true;
    QTest::newRow("signed without signer")
        << QByteArray(R"({"client_name": "Collège A", "status": "signe"})") << "Collège A"
        << "Sans établissement · "
        << "" << true;
    QTest::newRow("signer of an unsigned contract")
        << QByteArray(R"({"offer": "Cantine", "status": "envoye", "signed_by": "M. Assi"})") << "Client"
        << "Sans établissement · Cantine"
        << "" << false;
    QTest::newRow("no status") << QByteArray(R"({"client_name": "Lycée B"})") << "Lycée B"
                               << "Sans établissement · "
                               << "" << false;
}

void ProjectContractsRulesTest::card()
{
    QFETCH(QByteArray, contract);
    QFETCH(QString, client);
    QFETCH(QString, line);
    QFETCH(QString, signedBy);
    QFETCH(bool, isSigned);
    const Json parsed = Json::parse(contract.toStdString());
    QCOMPARE(project_contracts::clientName(parsed), client);
    QCOMPARE(project_contracts::detailLine(parsed), line);
    QCOMPARE(project_contracts::signedByLine(parsed).value_or(QString()), signedBy);
    QCOMPARE(project_contracts::isSigned(parsed), isSigned);
    QCOMPARE(project_contracts::signatureDialogText(parsed),
             QStringLiteral("Un nouveau lien de 14 jours sera créé pour ") + client +
                 QStringLiteral(". Le précédent lien éventuel deviendra inutilisable."));
}

void ProjectContractsRulesTest::activatesOnlyOnJsonTrue_data()
{
    QTest::addColumn<QByteArray>("contract");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QByteArray(R"({"activate_on_signature": true})") << true;
    QTest::newRow("false") << QByteArray(R"({"activate_on_signature": false})") << false;
    QTest::newRow("text true") << QByteArray(R"({"activate_on_signature": "true"})") << false;
    QTest::newRow("one") << QByteArray(R"({"activate_on_signature": 1})") << false;
    QTest::newRow("missing") << QByteArray("{}") << false;
}

void ProjectContractsRulesTest::activatesOnlyOnJsonTrue()
{
    QFETCH(QByteArray, contract);
    QFETCH(bool, expected);
    QCOMPARE(project_contracts::activatesOnSignature(Json::parse(contract.toStdString())), expected);
}

void ProjectContractsRulesTest::signatureUrl_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("link") << QByteArray(R"({"signature_url": "https://sign.test/s/1"})") << "https://sign.test/s/1";
    QTest::newRow("missing") << QByteArray(R"({"id": 4})") << "";
    QTest::newRow("null") << QByteArray(R"({"signature_url": null})") << "";
}

void ProjectContractsRulesTest::signatureUrl()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    QCOMPARE(project_contracts::signatureUrl(Json::parse(answer.toStdString())), expected);
}

QTEST_MAIN(ProjectContractsRulesTest)
#include "test_project_contracts_rules.moc"
