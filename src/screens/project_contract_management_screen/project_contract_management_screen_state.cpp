/*
 * Administers project contracts: the list rows, the contract PDF, signature requests and the
 * signature link. fetch keeps the raw contracts and builds one row each; openPdf and openLink go
 * through a url opener shared by the whole process and replaceable through setUrlOpener.
 * requestSignature starts requestSignatureFlow, which marks the contract in m_signing, asks in a
 * dialog whether to generate, sends the request, shows the returned link in a dialog that receives
 * this object, then reloads the list.
 */
#include "screens/project_contract_management_screen/project_contract_management_screen_state.h"

#include "app/open_external_url.h"
#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "models/record_fields.h"
#include "screens/common/assign_changed.h"
#include "screens/common/scope_end.h"
#include "screens/common/screen_components.h"
#include "screens/project_contract_management_screen/project_contracts_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/school_services_api.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

void showSnackBar(const QObject *context, const QString &text)
{
    SnackBars::showFor(context, text, project_contracts::kSnackBarMs);
}

// The launcher's answer is not read: a link it could not open leaves nothing to undo.
QCoro::Task<> launch(QString url)
{
    QCoro::Task<bool> opening = quillmar::openExternalUrl(std::move(url));
    co_await std::move(opening);
}

ProjectContractManagementScreenState::UrlOpener &urlOpener()
{
    // A function-local static: one opener for all screen states, so setUrlOpener replaces it for
    // every instance; the default launches the link in a detached task.
    static ProjectContractManagementScreenState::UrlOpener opener = [](const QString &url) {
        quillmar::startDetached(launch(url));
    };
    return opener;
}

ProjectContractRow cardRow(const Json &contract)
{
    // Without a status member the label and color are computed from a null value; a missing signer
    // gives an empty line.
    const Json status = contract.is_object() && contract.contains("status") ? contract["status"] : Json();
    return {record_fields::wholeNumber(contract, "id"), project_contracts::clientName(contract),
            project_contracts::detailLine(contract),    project_contracts::statusLabel(status),
            project_contracts::statusColor(status),     project_contracts::signedByLine(contract).value_or(QString()),
            project_contracts::isSigned(contract)};
}

} // namespace

ProjectContractManagementScreenState::ProjectContractManagementScreenState(QObject *parent)
    : LoadableScreenState(parent, {.errorClearsAtStart = true})
{
    notifyLoadStateThrough(&ProjectContractManagementScreenState::contentChanged);
}

ProjectContractManagementScreenState::~ProjectContractManagementScreenState() = default;

QVariantList ProjectContractManagementScreenState::signingIds() const
{
    QVariantList ids;
    for (const qint64 id : m_signing)
        ids.append(QVariant::fromValue(id));
    return ids;
}

void ProjectContractManagementScreenState::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

void ProjectContractManagementScreenState::openPdf(int row)
{
    if (row < 0 || row >= m_contracts.size())
        return;
    // A usable link opens through the shared opener; the two other states each end with a snack
    // bar instead.
    const project_contracts::ServerLink link = project_contracts::pdfLink(m_contracts.at(row));
    // Every contract should carry its document; one without would open nothing, silently.
    if (link.state == project_contracts::ServerLink::State::Missing) {
        showSnackBar(this, QStringLiteral("Aucun document n’est disponible pour ce contrat."));
        return;
    }
    if (link.state == project_contracts::ServerLink::State::Unusable) {
        showSnackBar(this, QStringLiteral("Le lien du document de ce contrat est invalide."));
        return;
    }
    const QString url = link.address;
    urlOpener()(url);
}

void ProjectContractManagementScreenState::requestSignature(int row)
{
    // Signed contracts and ones already awaiting an answer take no request; the flow repeats the
    // in-flight check because it can also be called directly.
    if (row < 0 || row >= m_contracts.size() || project_contracts::isSigned(m_contracts.at(row)))
        return;
    const std::optional<qint64> id = record_fields::wholeNumber(m_contracts.at(row), "id");
    if (id && isSigning(*id))
        return;
    quillmar::startDetached(requestSignatureFlow(m_contracts.at(row)));
}

void ProjectContractManagementScreenState::copyLink(const QString &url)
{
    QGuiApplication::clipboard()->setText(url);
    showSnackBar(this, QStringLiteral("Lien copié."));
}

void ProjectContractManagementScreenState::openLink(const QString &url)
{
    urlOpener()(url);
}

QCoro::Task<LoadableScreenState::Apply> ProjectContractManagementScreenState::fetch(QPointer<SessionController> session,
                                                                                    const screens::LoadTracker::Load &)
{
    QCoro::Task<QList<Json>> loading = session->api().schoolServices().projectContracts();
    QList<Json> answer = co_await std::move(loading);
    // Only contentChanged is announced; contracts and rows are replaced together, so a row index
    // is also a contract index.
    co_return [this, answer = std::move(answer)]() mutable {
        m_contracts = std::move(answer);
        QList<ProjectContractRow> rows;
        rows.reserve(m_contracts.size());
        for (const Json &contract : m_contracts)
            rows.append(cardRow(contract));
        m_rows.setRows(std::move(rows));
        emit contentChanged();
    };
}

QCoro::Task<> ProjectContractManagementScreenState::requestSignatureFlow(Json contract)
{
    const QPointer<ProjectContractManagementScreenState> self(this);
    const std::optional<qint64> contractId = record_fields::wholeNumber(contract, "id");
    // From the press until the server's answer or failure, this contract takes no second request.
    if (contractId && isSigning(*contractId))
        co_return;
    // A contract without a whole-number id is not marked; its dialog still opens but the flow
    // stops before sending.
    if (contractId)
        setSigning(*contractId, true);
    // release runs explicitly after the answer or the failure and again when releaseOnExit fires;
    // the flag makes later calls do nothing, so each request clears its mark once. Example: the
    // answer arrives, release clears id 7, the link dialog opens, and the scope end finds released
    // already true.
    bool released = false;
    const auto release = [self, this, contractId, &released] {
        if (released || !self || !contractId)
            return;
        released = true;
        setSigning(*contractId, false);
    };
    const screens::ScopeEnd releaseOnExit(release);

    QVariantMap properties{{QStringLiteral("text"), project_contracts::signatureDialogText(contract)},
                           {QStringLiteral("activate"), project_contracts::activatesOnSignature(contract)}};
    const QString dialog = QStringLiteral("ProjectContractSignatureDialog");
    const DialogResult result = co_await screens::openDialog(this, dialog, std::move(properties));
    // "Générer" gives {activate}; "Annuler" gives false and a dismissal nothing.
    const Json choice = result ? qmlvalues::toJson(*result) : Json();
    const QPointer<SessionController> session = this->session();
    // A false from "Annuler", a dismissal, or a screen or session gone by now ends the flow
    // without a request.
    if (!self || !session || !choice.is_object() || !contractId)
        co_return;
    // activate is true only for a boolean true; a missing or non-boolean value sends false.
    const bool activate =
        choice.contains("activate") && choice["activate"].is_boolean() && choice["activate"].get<bool>();
    try {
        QCoro::Task<Json> requesting =
            session->api().schoolServices().requestProjectContractSignature(activate, *contractId);
        const Json answer = co_await std::move(requesting);
        // Released before the link dialog, so the contract takes a new press while that dialog is
        // shown.
        release();
        if (!self)
            co_return;
        const project_contracts::ServerLink link = project_contracts::signatureLink(answer);
        // The server has already replaced the old link: the list must show that even when the new
        // one cannot be handed to the administrator.
        if (link.state == project_contracts::ServerLink::State::Unusable)
            showSnackBar(this, QStringLiteral("Le lien de signature fourni par le serveur est invalide."));
        // Runs for an unusable link too; an empty address opens no dialog.
        QCoro::Task<> showing = showSignatureLink(link.address);
        co_await std::move(showing);
        if (!self)
            co_return;
        // The reload waits until the link dialog closes.
        co_await reload();
    } catch (const ApiException &failure) {
        release();
        if (self)
            showSnackBar(this, failure.message());
    }
}

QCoro::Task<> ProjectContractManagementScreenState::showSignatureLink(QString url)
{
    // No address, no dialog.
    if (url.isEmpty())
        co_return;
    QVariantMap properties{{QStringLiteral("url"), url}, {QStringLiteral("contracts"), QVariant::fromValue(this)}};
    const QString dialog = QStringLiteral("ProjectContractLinkDialog");
    co_await screens::openDialog(this, dialog, std::move(properties));
}

void ProjectContractManagementScreenState::setSigning(qint64 contractId, bool signing)
{
    // changed is taken before the insert: adding an id already present or removing one absent
    // emits nothing. Example: setSigning(7, true) twice emits signingChanged once.
    const bool changed = signing ? !m_signing.contains(contractId) : m_signing.remove(contractId);
    if (signing)
        m_signing.insert(contractId);
    if (changed)
        emit signingChanged();
}
