/*
 * Turns a failed HTTP call into an event for the ErrorReporter. onError picks the form: an error
 * without an answer goes out as a plain exception, one with an answer goes through buildEvent.
 * There the request and response bodies are masked first and then measured against their own
 * limits, which are fixed at construction. The methods keep no state between calls.
 */
#include "app/api/failed_request_interceptor.h"

#include "support/app/service_registry.h"
#include "support/libs/error_reporting/error_reporter.h"
#include "support/libs/rest/credential_mask.h"
#include "support/tools/json_exact.h"

using nlohmann::ordered_json;

namespace {
// Credentials never travel in a report, whatever the limit allows.
std::optional<QString> bodyText(const ordered_json& body) {
    // A null body counts as no body, so the event gets no data field for it.
    if (body.is_null())
        return std::nullopt;
    const ordered_json masked = CredentialMask::maskJson(body);
    // A text body is used as it stands; dumping it as JSON would add quotes and escapes.
    if (masked.is_string())
        return QString::fromStdString(masked.get<std::string>());
    return QString::fromStdString(JsonExact::dump(masked));
}

// Gives nothing for a body that is not an object, a missing key or a value that is not text, so a
// tag is left out rather than converted.
std::optional<QString> textValue(const ordered_json& body, const char* key) {
    if (!body.is_object())
        return std::nullopt;
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}
} // namespace

bool FailedRequestInterceptor::fits(BodyLimit limit, qsizetype length) {
    switch (limit) {
    case BodyLimit::none:
        return false;
    case BodyLimit::small:
        return length <= 4000;
    case BodyLimit::medium:
        return length <= 10000;
    case BodyLimit::always:
        return true;
    }
    return false;
}

// Needs error.response to be set, since it is dereferenced at once; onError checks this before
// calling.
ordered_json FailedRequestInterceptor::buildEvent(const HttpException& error) const {
    const RequestOptions& options = error.requestOptions;
    const HttpResponse& response = *error.response;
    const QUrl uri = options.uri();
    QUrl withoutQuery = uri;
    // The query travels in its own field: for a path "/a?x=1" the url ends in "/a" and
    // query_string is "x=1".
    withoutQuery.setQuery(QString());

    ordered_json headers = ordered_json::object();
    for (const auto& [name, value] : options.headers.entries())
        if (!CredentialMask::isSecretHeader(name))
            headers[name.toStdString()] = value.toStdString();

    ordered_json request = {{"url", withoutQuery.toString(QUrl::FullyEncoded).toStdString()}};
    if (uri.hasQuery() && !uri.query().isEmpty())
        request["query_string"] = uri.query(QUrl::FullyEncoded).toStdString();
    request["method"] = options.method.toStdString();
    request["headers"] = headers;
    std::optional<QString> requestBody;
    if (options.data)
        requestBody = bodyText(*options.data);
    // The length is that of the masked text, and the bounds are inclusive: under small, 4000 is
    // attached and 4001 is not. A body over the limit is dropped whole, not cut.
    if (requestBody && fits(requestBodies_, requestBody->size()))
        request["data"] = requestBody->toStdString();

    ordered_json responseContext = {{"status_code", response.statusCode}};
    const std::optional<QString> responseBody = bodyText(response.data);
    if (responseBody && fits(responseBodies_, responseBody->size()))
        responseContext["data"] = responseBody->toStdString();
    // Only a non-negative whole number is taken: "42" gives body_size 42, while "abc" or "-1"
    // leaves the field out.
    if (const auto length = response.header(QStringLiteral("content-length"))) {
        bool ok = false;
        const qlonglong size = length->trimmed().toLongLong(&ok);
        if (ok && size >= 0)
            responseContext["body_size"] = size;
    }

    const QString description = error.message.isEmpty() ? QStringLiteral("null") : error.message;
    const QString value = "Failed " + options.method + ' ' + options.uriText() +
                          ",  status code: " + QString::number(response.statusCode);
    ordered_json exception = {
        {"type", "HttpClientError"},
        {"value", value.toStdString()},
        {"mechanism",
         {{"type", "HttpClientIntegration"}, {"description", description.toStdString()}, {"handled", true}}}};

    ordered_json tags = ordered_json::object();
    const ordered_json body = response.data;
    if (const auto detail = textValue(body, "detail"))
        tags["error_message"] = detail->toStdString();
    // A text "code" wins over "error_code". A number does not count, so {"code": 7, "error_code":
    // "E1"} is tagged E1.
    if (const auto code = textValue(body, "code"))
        tags["error_code"] = code->toStdString();
    else if (const auto errorCode = textValue(body, "error_code"))
        tags["error_code"] = errorCode->toStdString();
    tags["status_code"] = QString::number(response.statusCode).toStdString();

    return {{"exception", {{"values", ordered_json::array({exception})}}},
            {"request", request},
            {"contexts", {{"response", responseContext}}},
            {"transaction", uri.path().toStdString()},
            {"tags", tags}};
}

void FailedRequestInterceptor::onError(const HttpException& error) const {
    // A std::exception thrown while reporting ends as a warning in the log, so the caller can go
    // on handling the original error.
    try {
        auto& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<ErrorReporter>())
            return;
        auto reporter = registry.get<ErrorReporter>();
        if (!error.response) {
            reporter->captureException(LogError(error));
            return;
        }
        reporter->captureEvent(buildEvent(error));
    } catch (const std::exception& failure) {
        logW(QStringLiteral("A failed request could not be reported: ") + failure.what());
    }
}
