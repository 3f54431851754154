#pragma once

#include "services/api_client.h"

// Reaches the pipeline's private routines so that tests can drive them directly.
class ApiClientTestAccess {
public:
    static QCoro::Task<Json> send(ApiClient &client, QString method, QString path, ApiSendOptions options = {})
    {
        return client.send(std::move(method), std::move(path), std::move(options));
    }
};
