#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

#include <optional>

// How the project contracts read on their cards and in the signature dialog, apart from the
// screen's state so that each rule is checked alone.
namespace project_contracts {

inline constexpr int kSnackBarMs = 4000;

// The chip's label and colour; a missing status or one the client does not know is a draft.
QUILLMAR_EXPORT QString statusLabel(const Json &status);
QUILLMAR_EXPORT QString statusColor(const Json &status);

QUILLMAR_EXPORT bool isSigned(const Json &contract);

// "client_name", or "Client" when missing.
QUILLMAR_EXPORT QString clientName(const Json &contract);
// The establishment (or "Sans établissement"), " · " and the offer.
QUILLMAR_EXPORT QString detailLine(const Json &contract);
// "Signé par …" for a signed contract that names its signer; none otherwise.
QUILLMAR_EXPORT std::optional<QString> signedByLine(const Json &contract);
// A link the server gave: none, one the client can open (a relative one already resolved against
// the server's address), or one it must not open. One bad link spoils only itself.
struct ServerLink {
    enum class State { Missing, Usable, Unusable };
    State state = State::Missing;
    QString address; // only when usable

    bool operator==(const ServerLink &other) const = default;
};
// The contract's document ("pdf_url").
QUILLMAR_EXPORT ServerLink pdfLink(const Json &contract, const QString &apiBaseUrl);
QUILLMAR_EXPORT ServerLink pdfLink(const Json &contract);
// Only JSON true counts as yes.
QUILLMAR_EXPORT bool activatesOnSignature(const Json &contract);

// The signature dialog's explanation for that client.
QUILLMAR_EXPORT QString signatureDialogText(const Json &contract);
// The new link of a signature answer ("signature_url").
QUILLMAR_EXPORT ServerLink signatureLink(const Json &answer, const QString &apiBaseUrl);
QUILLMAR_EXPORT ServerLink signatureLink(const Json &answer);

} // namespace project_contracts
