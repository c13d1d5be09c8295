/*
 * Assembles an HttpClient with 30 s time-outs, the request configuration interceptor first and an
 * optional log interceptor after it.
 */
#include "support/libs/rest/http_client_builder.h"

std::shared_ptr<HttpClient> HttpClientBuilder::instanceHttpClient(
    const Configure& configure, RequestConfigureInterceptor::ConfigureRequest configureRequest, int logType) {
    using namespace std::chrono_literals;
    auto client = std::make_shared<HttpClient>(HttpBaseOptions{30s, 30s, 30s});
    client->interceptors().append(std::make_shared<RequestConfigureInterceptor>(std::move(configureRequest)));
    // Any other logType adds no log interceptor.
    if (logType == logTypeCompact)
        client->interceptors().append(std::make_shared<CompactLogInterceptor>());
    else if (logType == logTypeDetailed)
        client->interceptors().append(std::make_shared<DetailedLogInterceptor>());
    // Runs last, so the callback finds the chain complete and can extend or reorder it.
    if (configure)
        configure(*client);
    return client;
}
