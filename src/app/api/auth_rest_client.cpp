/*
 * Exchanges a username and password for AuthData with one form-encoded POST to a realm's OpenID
 * Connect token endpoint. The constructor reads the base address and client id from Config, so
 * Config has to be available before a client is built. getToken then sends the request through the
 * shared client and decodes the answer.
 */
#include "app/api/auth_rest_client.h"

#include "app/api/configure_request.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/http_breadcrumbs_interceptor.h"
#include "support/libs/rest/http_client_builder.h"

AuthRestClient::AuthRestClient() {
    auto config = di<Config>();
    baseUrl_ = config->authUrl();
    clientId_ = config->authClientId();
    // The token request carries no bearer token of its own.
    client_ = HttpClientBuilder().instanceHttpClient(
        [](HttpClient& client) {
            client.interceptors().append(std::make_shared<HttpBreadcrumbsInterceptor>());
        },
        [](RequestOptions&) {});
}

QCoro::Task<AuthData> AuthRestClient::getToken(QString password, QString realm, QString username) {
    RequestOptions options;
    options.method = QStringLiteral("POST");
    options.baseUrl = baseUrl_;
    // Encoding keeps the realm one segment: "a/b" becomes "a%2Fb", and an empty realm throws
    // before anything is sent.
    options.path = "/realms/" + pathSegment(realm) + "/protocol/openid-connect/token";
    options.formEncoded = true;
    options.data = nlohmann::ordered_json{{"grant_type", "password"},
                                          {"client_id", clientId_.toStdString()},
                                          {"username", username.toStdString()},
                                          {"password", password.toStdString()}};
    const HttpResponse response = co_await client_->fetch(options);
    // Text, an array or null ends as badResponse, so fromJson only sees an object.
    if (!response.data.is_object())
        throw HttpException(response.requestOptions, HttpException::Type::badResponse,
                            QStringLiteral("The token answer is not a JSON object"), response);
    co_return AuthData::fromJson(response.data);
}
