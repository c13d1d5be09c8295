#pragma once

#include "support/libs/rest/http_client.h"
#include "support/libs/rest/log_interceptors.h"

// Builds every REST client's HTTP client: 30 s time-outs, the request-configuring interceptor
// first, then the request logger of the chosen kind, then the client's own interceptors.
class HttpClientBuilder {
public:
    static constexpr int logTypeNone = 1;
    static constexpr int logTypeCompact = 2;
    static constexpr int logTypeDetailed = 3;

    using Configure = std::function<void(HttpClient&)>;

    std::shared_ptr<HttpClient>
    instanceHttpClient(const Configure& configure,
                       RequestConfigureInterceptor::ConfigureRequest configureRequest,
                       int logType = logTypeCompact);
};
