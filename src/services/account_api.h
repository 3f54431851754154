#pragma once

#include "models/api_user.h"
#include "models/dashboard_data.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiPipeline;

// Sign-in and the session around it: the user, the establishment, the devices, the dashboard.
class QUILLMAR_EXPORT AccountApi {
public:
    explicit AccountApi(ApiPipeline &pipeline) : m_pipeline(pipeline) {}

    // Sign-in stores the tokens, then keeps the last chosen establishment when it is still one of
    // the user's, else takes the user's current one.
    QCoro::Task<ApiUser> login(QString email, QString password);
    QCoro::Task<ApiUser> loginWithCode(QString code);
    QCoro::Task<ApiUser> me();
    QCoro::Task<bool> hasSession();
    // Always wipes the tokens, then the local store, then raises the request's failure if any.
    // Given an account, only what is that account's goes from the store (of its outbox, only
    // `entries` when given) and the answer cache; otherwise the whole store.
    QCoro::Task<> logout(std::optional<QString> account = std::nullopt,
                         std::optional<QSet<QString>> entries = std::nullopt);
    QCoro::Task<> selectEstablishment(ApiEstablishment establishment);
    // Only an http or https address comes out: it is opened outside the application.
    QCoro::Task<QUrl> webHandoffUrl();
    QCoro::Task<> registerDevice(QString platform, std::optional<QString> pushToken);
    QCoro::Task<> unregisterDevice();
    QCoro::Task<DashboardData> dashboard();

private:
    QCoro::Task<ApiUser> signIn(QString path, Json body);

    ApiPipeline &m_pipeline;
};
