#include "app/services/service_auth.h"

#include "app/api/auth_rest_client.h"
#include "app/api/request.h"
#include "app/models/errors.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_storage.h"

void ServiceAuth::init() {
    const auto stored = di<ToolsStorage>()->getStringNullable(keyStorageAuthData);
    if (!stored)
        return;
    try {
        authData_ = AuthData::fromJson(JsonExact::parse(stored->toStdString()));
    } catch (const std::exception& error) {
        // Only damage to the store leads here; a new token is fetched on the next start-up check.
        logE("Stored token cannot be read, starting without one", error);
        di<ToolsStorage>()->remove(keyStorageAuthData);
    }
}

void ServiceAuth::setAuthData(const std::optional<AuthData>& data) {
    logI("Вызван " + (data ? QString::fromStdString(JsonExact::dump(data->toJsonWithoutTokens()))
                           : QStringLiteral("null")));
    authData_ = data;
    auto storage = di<ToolsStorage>();
    if (data)
        storage->putString(keyStorageAuthData, QString::fromStdString(data->toJsonString()));
    else
        storage->remove(keyStorageAuthData);
}

std::optional<QString> ServiceAuth::accessToken() const {
    if (!authData_)
        return std::nullopt;
    return authData_->accessToken;
}

bool ServiceAuth::isContainsToken() const {
    return authData_ && (!authData_->accessToken.isEmpty() || !authData_->refreshToken.isEmpty());
}

void ServiceAuth::clearApp() {
    clear();
    // Not the payload alone: a display that kept its link and its order after forgetting its
    // pairing would retry a queue that no longer exists and show a stale order.
    if (ServiceRegistry::instance().isRegistered<ServiceTerminals>())
        di<ServiceTerminals>()->unpair();
    else
        di<ServicePayloads>()->clear();
}

QCoro::Task<AuthData> ServiceAuth::getNewToken(bool withProgressDialog) {
    auto config = di<Config>();
    auto request = std::make_shared<Request<AuthData>>(
        di<AuthRestClient>()->getToken(config->serviceAccountPassword(), config->authRealm(),
                                       config->serviceAccountUser()),
        false, false);
    if (withProgressDialog)
        request->withProgressDialog();
    std::optional<AuthData> received;
    request->onResponse([this, &received](const AuthData& data) {
        setAuthData(data);
        received = data;
    });
    const auto details = co_await request->send();
    if (received)
        co_return *received;
    if (details.exception)
        throw *details.exception;
    const auto& error = details.errorNetwork ? details.errorNetwork : details.errorInternal;
    if (error && error->exception())
        std::rethrow_exception(error->exception());
    // A cancelled request ("Was Skip") still ends the wait of the caller.
    throw ApiUnknownError(error ? error->text() : QStringLiteral("Failed auth.getToken"));
}
