/*
 * Sends connect and task calls to the terminals service and decodes the answers. Each public
 * method builds a path, plus a body where one is needed, and hands the options to fetchObject,
 * which adds the base address, sends them and insists on a JSON object. Tokens are added by
 * configureRequest and renewed by RefreshTokenInterceptor, so the methods here do not deal with
 * them.
 */
#include "app/api/terminals_rest_client.h"

#include "app/api/configure_request.h"
#include "app/api/refresh_token_interceptor.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/http_breadcrumbs_interceptor.h"
#include "support/libs/rest/http_client_builder.h"

TerminalsRestClient::TerminalsRestClient()
    : baseUrl_(di<Config>()->terminalsUrl()) {
    // logTypeNone switches off the builder's logging; configureHttpClient adds the compact log.
    client_ =
        HttpClientBuilder().instanceHttpClient([this](HttpClient& client) { configureHttpClient(client); },
                                               configureRequest, HttpClientBuilder::logTypeNone);
}

// The order of the appends is the order in the chain: the compact log stands ahead of the token
// refresh, the breadcrumbs behind it.
void TerminalsRestClient::configureHttpClient(HttpClient& client) {
    auto retryClient = RefreshTokenInterceptor::instanceRetryClient();
    client.interceptors().append(std::make_shared<CompactLogInterceptor>());
    client.interceptors().append(std::make_shared<RefreshTokenInterceptor>(std::move(retryClient)));
    client.interceptors().append(std::make_shared<HttpBreadcrumbsInterceptor>());
}

QCoro::Task<nlohmann::ordered_json> TerminalsRestClient::fetchObject(RequestOptions options) {
    options.baseUrl = baseUrl_;
    const HttpResponse response = co_await client_->fetch(std::move(options));
    // The options were moved into fetch, so the error takes its request from the answer.
    if (!response.data.is_object())
        throw HttpException(response.requestOptions, HttpException::Type::badResponse,
                            QStringLiteral("The answer is not a JSON object"), response);
    co_return response.data;
}

QCoro::Task<ConnectResponse> TerminalsRestClient::sendConnect(QString componentKey, ConnectData data,
                                                              QString terminalId) {
    RequestOptions options;
    options.method = QStringLiteral("PUT");
    options.path = "/api/v1/terminals/" + pathSegment(terminalId) + "/components/" +
                   pathSegment(componentKey) + "/connect";
    options.data = data.toJson();
    co_return ConnectResponse::fromJson(co_await fetchObject(std::move(options)));
}

QCoro::Task<TaskResponse> TerminalsRestClient::sendTask(QString componentKey, TaskData data,
                                                        QString terminalId, std::optional<bool> sync) {
    RequestOptions options;
    options.method = QStringLiteral("POST");
    options.path = "/api/v1/terminals/" + pathSegment(terminalId) + "/components/" +
                   pathSegment(componentKey) + "/tasks";
    // An unset sync leaves the parameter out, which differs from false: the path ends in "/tasks"
    // or in "/tasks?sync=false".
    if (sync)
        options.queryParameters.append(
            {QStringLiteral("sync"), *sync ? QStringLiteral("true") : QStringLiteral("false")});
    options.data = data.toJson();
    co_return TaskResponse::fromJson(co_await fetchObject(std::move(options)));
}

// Sets no method, so the default of RequestOptions applies.
QCoro::Task<TaskResponse> TerminalsRestClient::getTask(QString taskId) {
    RequestOptions options;
    options.path = "/api/v1/tasks/" + pathSegment(taskId);
    co_return TaskResponse::fromJson(co_await fetchObject(std::move(options)));
}
