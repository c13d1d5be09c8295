/*
 * Fetches one payload by its code from the payloads service. Requests pass through
 * configureRequest, which adds the bearer token, and a 401 goes to RefreshTokenInterceptor, which
 * may repeat the call with a new token. getPayload decodes the final answer.
 */
#include "app/api/payloads_rest_client.h"

#include "app/api/configure_request.h"
#include "app/api/refresh_token_interceptor.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/http_breadcrumbs_interceptor.h"
#include "support/libs/rest/http_client_builder.h"

PayloadsRestClient::PayloadsRestClient()
    : baseUrl_(di<Config>()->payloadsUrl()) {
    client_ = HttpClientBuilder().instanceHttpClient(
        [this](HttpClient& client) { configureHttpClient(client); }, configureRequest);
}

void PayloadsRestClient::configureHttpClient(HttpClient& client) {
    // First in the chain: a 401 is refreshed before anything else sees the failure.
    client.interceptors().prepend(
        std::make_shared<RefreshTokenInterceptor>(RefreshTokenInterceptor::instanceRetryClient()));
    client.interceptors().append(std::make_shared<HttpBreadcrumbsInterceptor>());
}

// An empty code, "." or ".." makes pathSegment throw std::invalid_argument, so no request is sent.
QCoro::Task<RootPayload> PayloadsRestClient::getPayload(QString code) {
    RequestOptions options;
    options.baseUrl = baseUrl_;
    options.path = "/api/v1/payload/" + pathSegment(code);
    const HttpResponse response = co_await client_->fetch(std::move(options));
    // Checked before decoding; the error carries the answer, so its status and body remain
    // available to reports.
    if (!response.data.is_object())
        throw HttpException(response.requestOptions, HttpException::Type::badResponse,
                            QStringLiteral("The answer is not a JSON object"), response);
    co_return RootPayload::fromJson(response.data);
}
