#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

#include <chrono>
#include <memory>
#include <optional>

class OfflineStore;
class SecureTokenStore;

// What a client is built from. The application uses the defaults of ApiClient(); tests give their
// own loopback server, token store and database folder.
struct QUILLMAR_EXPORT ApiClientOptions {
    QString baseUrl;                                             // the API root, one trailing "/" is removed
    std::shared_ptr<SecureTokenStore> tokenStore;                // the shared stateless token store
    std::shared_ptr<OfflineStore> offlineStore;                  // owned by the client
    std::chrono::milliseconds timeout{std::chrono::seconds(20)}; // bound on each whole answer
};

// The named options of one request through the pipeline.
struct ApiSendOptions {
    bool authenticated = true;
    std::optional<Json> body;
    std::optional<QString> idempotencyKey; // a key the caller made or kept (replays keep theirs)
    bool queueOnFailure = true;
    bool retryOnUnauthorized = true;
    // Sent only under this account's tokens: with another account's, the call fails with
    // "authentication_required" and nothing is sent (an outbox entry going out after a sign-in
    // changed hands).
    std::optional<QString> account;
    // Sent with this establishment in place of the active one (an outbox entry keeps its school).
    std::optional<qint64> establishmentId;
};

// What became of one change, read from that change's own answer: sent, with the server's answer,
// or kept in the outbox under its key. lastResponseOffline cannot tell a caller this: any other
// request that ends meanwhile sets it anew.
struct QUILLMAR_EXPORT MutationOutcome {
    bool queued = false;
    std::optional<QString> outboxKey; // the outbox entry's id, only when queued
    Json answer;                      // the server's answer, or the synthetic one of the outbox

    static MutationOutcome of(const Json &answer);
};

// A change whose caller also needs what the answer decodes to (a queued one decodes to the
// stand-in the endpoint makes of it), with what became of the change.
template <typename T> struct MutationResult {
    T value;
    MutationOutcome outcome;
};
