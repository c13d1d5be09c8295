#pragma once

#include "support/libs/rest/interceptor.h"

// The error reporter's HTTP integration: every request leaves a trail entry (method, address
// without query, status) that later error events carry.
class HttpBreadcrumbsInterceptor : public Interceptor {
public:
    QCoro::Task<> onResponse(HttpResponse& response, ResponseInterceptorHandler& handler) override;
    QCoro::Task<> onError(HttpException& error, ErrorInterceptorHandler& handler) override;
};
