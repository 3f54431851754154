#pragma once

#include "services/api_client.h"

// Reaches the pipeline's private routines so that tests can drive them directly.
class ApiClientTestAccess {
public:
    static QCoro::Task<Json> send(ApiClient &client, QString method, QString path, ApiSendOptions options = {})
    {
        return client.send(std::move(method), std::move(path), std::move(options));
    }
    static bool queueable(const QString &method, const QString &path) { return ApiClient::queueable(method, path); }
    static QString entityKey(const QString &method, const QString &path, const std::optional<Json> &body)
    {
        return ApiClient::entityKey(method, path, body);
    }
    static bool requiresMutationIdempotency(const QString &method, const QString &path)
    {
        return ApiClient::requiresMutationIdempotency(method, path);
    }
};
