// How the project contracts read on their cards and in the signature dialog.
#include "screens/project_contract_management_screen/project_contracts_rules.h"

#include <QtTest/QtTest>

// Data-driven Qt test: each *_data slot builds a table of named rows, and the matching slot runs
// once per row, fetching that row's columns with QFETCH.
class ProjectContractsRulesTest : public QObject {
    Q_OBJECT

private slots:
    void status_data();
    void status();
    void card_data();
    void card();
    void activatesOnlyOnJsonTrue_data();
    void activatesOnlyOnJsonTrue();
    void links_data();
    void links();
};

void ProjectContractsRulesTest::status_data()
{
    // Statuses are given as raw JSON text, so the same column can also feed null and a number, not
    // only strings.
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
    // A status text outside the known set falls back to the draft label and colour, as null and a
    // non-string value do in the next rows.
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
    // Parsing the bytes yields the value the rules receive; "null" and "3" give non-string values
    // rather than text.
    const Json value = Json::parse(status.toStdString());
    QCOMPARE(project_contracts::statusLabel(value), label);
    QCOMPARE(project_contracts::statusColor(value), color);
}

void ProjectContractsRulesTest::card_data()
{
    QTest::addColumn<QByteArray>("contract");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("line");
    // Empty means signedByLine should return no value; value_or below maps that empty optional to
    // an empty QString, so both cases fit in one column.
    QTest::addColumn<QString>("signedBy"); // empty: no line
    QTest::addColumn<bool>("isSigned");
    QTest::newRow("signed with signer")
        << QByteArray(R"({"client_name": "Collège A", "establishment": "Site Nord", "offer": "Transport",
                          "status": "signe", "signed_by": "M. Assi"})")
        << "Collège A"
        << "Site Nord · Transport"
        << "Signé par M. Assi" << true;
    // With neither establishment nor offer, the detail line keeps the separator and leaves the
    // offer part empty.
    QTest::newRow("signed without signer")
        << QByteArray(R"({"client_name": "Collège A", "status": "signe"})") << "Collège A"
        << "Sans établissement · "
        << "" << true;
    // A signer name is ignored unless the status is signe, and a missing client_name is read as
    // "Client".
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
    // The dialog text embeds the same client name checked above, so each row's client column must
    // also suit the dialog sentence.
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
    // Only a JSON boolean true counts; the string "true" and the number 1 are both refused.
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

void ProjectContractsRulesTest::links_data()
{
    // An empty value means the key is not set at all, which links() keeps apart from a JSON null.
    QTest::addColumn<QByteArray>("link"); // the member's JSON; empty: left out
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("address");
    using State = project_contracts::ServerLink::State;
    // Adds one row; the state is stored as int to match the column type, and the address defaults
    // to empty for the Missing and Unusable rows.
    const auto row = [](const char *name, const char *link, State state, const char *address = "") {
        QTest::newRow(name) << QByteArray(link) << int(state) << QString::fromUtf8(address);
    };
    // Plain strings: moc takes a "//" inside a raw string for the start of a comment.
    row("https", "\"https://sign.test/s/1\"", State::Usable, "https://sign.test/s/1");
    row("relative path", "\"/media/contrats/ct-2.pdf\"", State::Usable,
        "https://api.ecole.test/media/contrats/ct-2.pdf");
    row("relative without slash", "\"media/ct-3.pdf\"", State::Usable, "https://api.ecole.test/media/ct-3.pdf");
    row("missing", "", State::Missing);
    row("null", "null", State::Missing);
    row("empty", "\"\"", State::Missing);
    row("file", "\"file:///home/a/c.pdf\"", State::Unusable);
    row("script", "\"javascript:alert(1)\"", State::Unusable);
    // A scheme-relative address naming another host is not joined to the base; it is reported as
    // unusable.
    row("other host without scheme", "\"//autre.test/c.pdf\"", State::Unusable);
    row("no host", "\"https:\"", State::Unusable);
    row("not text", "3", State::Unusable);
}

// Both links follow one rule; a bad one is told apart from a missing one.
void ProjectContractsRulesTest::links()
{
    QFETCH(QByteArray, link);
    QFETCH(int, state);
    QFETCH(QString, address);
    const QString base = QStringLiteral("https://api.ecole.test");
    Json contract = Json::object();
    Json answer = Json::object();
    // The same parsed value is stored as pdf_url in the contract and as signature_url in the
    // answer, so one row checks both readers.
    if (!link.isEmpty()) {
        contract["pdf_url"] = Json::parse(link.toStdString());
        answer["signature_url"] = contract["pdf_url"];
    }
    // The expected ServerLink is compared as a whole, so both its state and its address must
    // match.
    const project_contracts::ServerLink expected{project_contracts::ServerLink::State(state), address};
    QCOMPARE(project_contracts::pdfLink(contract, base), expected);
    QCOMPARE(project_contracts::signatureLink(answer, base), expected);
}

// QTEST_MAIN builds the application object and runs every private slot; the .moc include supplies
// the meta-object code for a QObject class declared in a .cpp.
QTEST_MAIN(ProjectContractsRulesTest)
#include "test_project_contracts_rules.moc"
