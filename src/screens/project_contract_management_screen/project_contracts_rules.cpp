/*
 * Turns a project contract's JSON, or a signature answer, into the texts, chip colours and links
 * that its card and the signature dialog show. Every status goes through statusWord and every link
 * through linkOf, so a missing or malformed member falls back in one place: a draft status, or a
 * Missing or Unusable link. The functions read only their arguments and keep no state between
 * calls.
 */
#include "screens/project_contract_management_screen/project_contracts_rules.h"

#include "models/server_address.h"
#include "screens/common/member_text.h"

namespace project_contracts {

namespace {

// Anything but a JSON string, including the null that member returns for an absent key, reads as
// the draft word. The comparisons that follow are exact and case-sensitive, so "Signe" also ends
// as a draft.
QString statusWord(const Json &status)
{
    return status.is_string() ? json::toQString(status.get<std::string>()) : QStringLiteral("brouillon");
}

// A non-object, or an object without the key, gives null, so callers test the result's type and
// never the object's shape.
Json member(const Json &object, const char *key)
{
    if (!object.is_object())
        return Json();
    const auto found = object.find(key);
    return found == object.end() ? Json() : *found;
}

// Null and "" both mean Missing. A number or object, e.g. "pdf_url": 42, is Unusable with an empty
// address, and so is a string that resolvedServerAddress rejects.
ServerLink linkOf(const Json &object, const char *key, const QString &apiBaseUrl)
{
    const Json value = member(object, key);
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty()))
        return {};
    if (!value.is_string())
        return {ServerLink::State::Unusable, {}};
    const std::optional<QString> address = resolvedServerAddress(json::toQString(value.get<std::string>()), apiBaseUrl);
    if (!address)
        return {ServerLink::State::Unusable, {}};
    return {ServerLink::State::Usable, *address};
}

} // namespace

QString statusLabel(const Json &status)
{
    const QString word = statusWord(status);
    if (word == QLatin1String("signe"))
        return QStringLiteral("Signé");
    if (word == QLatin1String("signature_en_attente"))
        return QStringLiteral("Signature en attente");
    if (word == QLatin1String("envoye"))
        return QStringLiteral("Envoyé");
    if (word == QLatin1String("archive"))
        return QStringLiteral("Archivé");
    return QStringLiteral("Brouillon");
}

QString statusColor(const Json &status)
{
    const QString word = statusWord(status);
    if (word == QLatin1String("signe"))
        return QStringLiteral("#2E7D32"); // green
    if (word == QLatin1String("signature_en_attente"))
        return QStringLiteral("#EF6C00"); // orange
    if (word == QLatin1String("archive"))
        return QStringLiteral("#757575"); // grey
    return QStringLiteral("#546E7A");     // blue-grey: sent, draft and anything unknown
}

bool isSigned(const Json &contract)
{
    return statusWord(member(contract, "status")) == QLatin1String("signe");
}

QString clientName(const Json &contract)
{
    return screens::memberText(contract, "client_name").value_or(QStringLiteral("Client"));
}

QString detailLine(const Json &contract)
{
    return screens::memberText(contract, "establishment").value_or(QStringLiteral("Sans établissement")) +
           QStringLiteral(" · ") + screens::memberText(contract, "offer").value_or(QString());
}

// Both conditions must hold: a signer named on an unsigned contract gives no line.
std::optional<QString> signedByLine(const Json &contract)
{
    const std::optional<QString> signer = screens::memberText(contract, "signed_by");
    if (!isSigned(contract) || !signer)
        return std::nullopt;
    return QStringLiteral("Signé par ") + *signer;
}

ServerLink pdfLink(const Json &contract, const QString &apiBaseUrl)
{
    return linkOf(contract, "pdf_url", apiBaseUrl);
}

// These overloads resolve against the base address fixed at build time by QUILLMAR_API_BASE_URL.
ServerLink pdfLink(const Json &contract)
{
    return pdfLink(contract, QStringLiteral(QUILLMAR_API_BASE_URL));
}

bool activatesOnSignature(const Json &contract)
{
    const Json value = member(contract, "activate_on_signature");
    // A string "true" or the number 1 counts as no.
    return value.is_boolean() && value.get<bool>();
}

QString signatureDialogText(const Json &contract)
{
    return QStringLiteral("Un nouveau lien de 14 jours sera créé pour ") + clientName(contract) +
           QStringLiteral(". Le précédent lien éventuel deviendra inutilisable.");
}

ServerLink signatureLink(const Json &answer, const QString &apiBaseUrl)
{
    return linkOf(answer, "signature_url", apiBaseUrl);
}

ServerLink signatureLink(const Json &answer)
{
    return signatureLink(answer, QStringLiteral(QUILLMAR_API_BASE_URL));
}

} // namespace project_contracts
