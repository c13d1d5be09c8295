/*
 * Both hooks turn a finished request into a breadcrumb for the registered ErrorReporter and then
 * let the handler go on, changing neither the response nor the error.
 */
#include "support/libs/error_reporting/http_breadcrumbs_interceptor.h"

#include "support/app/service_registry.h"
#include "support/libs/error_reporting/error_reporter.h"

namespace {
void leaveTrail(const RequestOptions& options, std::optional<int> status, const QString& reason) {
    auto& registry = ServiceRegistry::instance();
    // Looking up an unregistered type throws, which would make the request fail over its own trail
    // entry.
    if (!registry.isRegistered<ErrorReporter>())
        return;
    QUrl url = options.uri();
    // "/orders?id=5" is recorded as "/orders", so values passed in the query stay out of reports.
    url.setQuery(QString());
    nlohmann::ordered_json data = {{"method", options.method.toStdString()},
                                   {"url", url.toString(QUrl::FullyEncoded).toStdString()}};
    if (status)
        data["status_code"] = *status;
    if (!reason.isEmpty())
        data["reason"] = reason.toStdString();
    registry.get<ErrorReporter>()->addBreadcrumb({{"type", "http"}, {"category", "http"}, {"data", data}});
}
} // namespace

QCoro::Task<> HttpBreadcrumbsInterceptor::onResponse(HttpResponse& response,
                                                     ResponseInterceptorHandler& handler) {
    leaveTrail(response.requestOptions, response.statusCode, {});
    handler.next();
    co_return;
}

QCoro::Task<> HttpBreadcrumbsInterceptor::onError(HttpException& error, ErrorInterceptorHandler& handler) {
    // An error with a response is recorded by its status code; one without, by its type name as
    // the reason.
    leaveTrail(error.requestOptions,
               error.response ? std::optional<int>(error.response->statusCode) : std::nullopt,
               error.response ? QString() : HttpException::typeName(error.type));
    handler.next();
    co_return;
}
