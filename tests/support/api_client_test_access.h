#pragma once

#include "services/api_client.h"
#include "services/api_pipeline.h"

// Drives the pipeline directly, below the endpoint groups.
class ApiClientTestAccess {
public:
    static QCoro::Task<Json> send(ApiClient &client, QString method, QString path, ApiSendOptions options = {})
    {
        return client.pipeline().send(std::move(method), std::move(path), std::move(options));
    }
};
