/*
 * Writes requests, answers and failures to the log, either as one line each or as one record per
 * part, and lets a client's owner alter a request before it goes out. Bodies, request headers and
 * error texts pass through CredentialMask while still whole, and shortening, where it applies,
 * comes after. The handlers here end with next() and no replacement value, so logging leaves the
 * outcome as it was. Without a registered logger the same steps run and nothing is written.
 */
#include "support/libs/rest/log_interceptors.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/logger/logger_tools.h"
#include "support/libs/rest/credential_mask.h"
#include "support/libs/rest/slow_requests.h"
#include "support/tools/json_exact.h"

#include <QCoroTimer>

namespace {
const QString kRequestTag = QStringLiteral("Request");
const QString kDetailedTag = QStringLiteral("ControllerApiBase");

// Asked anew for each record, so a logger registered later is picked up. The result is null when
// there is none, and callers check for that.
std::shared_ptr<Logger> logger() {
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<Logger>() ? registry.get<Logger>() : nullptr;
}

void tagged(const QString& tag, LogLevel level, const QString& message) {
    if (auto log = logger()) {
        // Levels collapse to two here: whatever lies below error goes out as info.
        if (level >= LogLevel::error)
            TaggedLogger::error(*log, tag, message);
        else
            TaggedLogger::info(*log, tag, message);
    }
}

QString requestBodyText(const RequestOptions& options) {
    if (!options.data)
        return QStringLiteral("null");
    const auto masked = CredentialMask::maskJson(*options.data);
    // A text body is logged without JSON quotes. Masking comes before bounding because a shortened
    // text may no longer have the structure that masking works on.
    if (masked.is_string())
        return LoggerTools::bounded(QString::fromStdString(masked.get<std::string>()));
    return LoggerTools::bounded(QString::fromStdString(JsonExact::dump(masked)));
}

// The plain text form of a value as the log viewer expects it for anything that is not an object.
QString plainText(const nlohmann::ordered_json& value) {
    if (value.is_null())
        return QStringLiteral("null");
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Containers recurse, so {"a":[1,"x"]} becomes {a: [1, x]}. Texts lose their quotes on the
    // way, which means the result is not JSON.
    if (value.is_array()) {
        QStringList items;
        for (const auto& item : value)
            items << plainText(item);
        return '[' + items.join(QStringLiteral(", ")) + ']';
    }
    if (value.is_object()) {
        QStringList items;
        for (const auto& [key, item] : value.items())
            items << QString::fromStdString(key) + QStringLiteral(": ") + plainText(item);
        return '{' + items.join(QStringLiteral(", ")) + '}';
    }
    return QString::fromStdString(JsonExact::dump(value));
}

QString methodAndUrl(const RequestOptions& options) {
    return options.method + ' ' + options.uriText();
}
} // namespace

QString CompactLogInterceptor::responseBodyText(const nlohmann::ordered_json& body) {
    const auto masked = CredentialMask::maskJson(body);
    if (masked.is_object())
        return LoggerTools::bounded(QString::fromStdString(JsonExact::dump(masked)));
    // The emptiness check is needed because all_of holds for an empty range. An empty array
    // therefore takes the plain form, and so does a mixed one: [{"a":1},2] is logged as [{a: 1},
    // 2].
    if (masked.is_array() && !masked.empty() &&
        std::all_of(masked.begin(), masked.end(), [](const auto& item) { return item.is_object(); }))
        return LoggerTools::bounded(QString::fromStdString(JsonExact::dump(masked)));
    return LoggerTools::bounded(plainText(masked));
}

QString CompactLogInterceptor::responseHeadersText(const HttpResponse& response) {
    QStringList parts;
    for (const auto& [name, values] : response.headers)
        parts << name + QStringLiteral(": ") + values.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}

QCoro::Task<> CompactLogInterceptor::onRequest(RequestOptions& options, RequestInterceptorHandler& handler) {
    // A GET without a body ends in "data[null]". The arrow, the brackets and their order are what
    // the log viewer parses, so change them together with it.
    tagged(kRequestTag, LogLevel::info,
           "=> [" + methodAndUrl(options) + "] headers[" + CredentialMask::headersText(options.headers) +
               "] data[" + requestBodyText(options) + "]");
    handler.next();
    co_return;
}

QCoro::Task<> CompactLogInterceptor::onResponse(HttpResponse& response, ResponseInterceptorHandler& handler) {
    const RequestOptions& options = response.requestOptions;
    const QString headers = responseHeadersText(response);
    // A matching address is announced with an error record before the wait, so the log shows that
    // the delay is deliberate.
    if (SlowRequests::matches(options.uriText())) {
        const int delay = SlowRequests::slowRequestsMs;
        tagged(kRequestTag, LogLevel::error,
               "!= [" + methodAndUrl(options) + "] headers[" + headers + "] Запрос замедлен!");
        // Suspends this coroutine while the event loop goes on. The "<=" line and next() follow
        // the wait, so the rest of the chain gets the answer late, and the response reference must
        // stay valid until then.
        co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
    }
    tagged(kRequestTag, LogLevel::info,
           "<= [" + methodAndUrl(options) + "] code[" + QString::number(response.statusCode) + "] headers[" +
               headers + "] data[" + responseBodyText(response.data) + "]");
    handler.next();
}

QCoro::Task<> CompactLogInterceptor::onError(HttpException& error, ErrorInterceptorHandler& handler) {
    const RequestOptions& options = error.requestOptions;
    const QString requestHeaders = CredentialMask::headersText(options.headers);
    QString line;
    // With no answer there is no code or body to show, so the error's own text takes their place.
    if (!error.response) {
        QString text = CredentialMask::maskText(error.text());
        // Line breaks go so that the record stays on one line. The pair is replaced first:
        // otherwise "a\r\nb" would keep its carriage return instead of becoming "a, b".
        text.replace(QLatin1String("\r\n"), QLatin1String(", ")).replace('\n', QLatin1String(", "));
        line = "Request <= [" + methodAndUrl(options) + "] headers[" + requestHeaders +
               "] Exception [HttpException] [" + text + "]";
    } else {
        // The request appears twice, once from the error and once from the answer's own options.
        // The body takes the plain form even for an object, unlike in onResponse: {"code":5} is
        // logged as {code: 5}.
        const HttpResponse& response = *error.response;
        const QString code = QString::number(response.statusCode);
        line = "Request <= [" + methodAndUrl(options) + "] ERROR " + code + " headers[" + requestHeaders +
               "] [" + methodAndUrl(response.requestOptions) + "] code[" + code + "] data[" +
               plainText(CredentialMask::maskJson(response.data)) + "]";
    }
    // Logged without the tag helper, because the line already begins with the word "Request".
    if (auto log = logger())
        log->log(LogLevel::error, line);
    handler.next();
    co_return;
}

QCoro::Task<> DetailedLogInterceptor::onRequest(RequestOptions& options, RequestInterceptorHandler& handler) {
    // Nothing is awaited between the records, so those of one request stay together among requests
    // handled on the same thread.
    tagged(kDetailedTag, LogLevel::info, "*** Request ***");
    tagged(kDetailedTag, LogLevel::info, "uri: " + options.uriText());
    tagged(kDetailedTag, LogLevel::info, "method: " + options.method);
    tagged(kDetailedTag, LogLevel::info, "headers: " + CredentialMask::headersText(options.headers));
    tagged(kDetailedTag, LogLevel::info, "data: " + requestBodyText(options));
    handler.next();
    co_return;
}

QCoro::Task<> DetailedLogInterceptor::onResponse(HttpResponse& response,
                                                 ResponseInterceptorHandler& handler) {
    tagged(kDetailedTag, LogLevel::info, "*** Response ***");
    tagged(kDetailedTag, LogLevel::info, "uri: " + response.requestOptions.uriText());
    tagged(kDetailedTag, LogLevel::info, "statusCode: " + QString::number(response.statusCode));
    tagged(kDetailedTag, LogLevel::info, "headers: " + CompactLogInterceptor::responseHeadersText(response));
    // The body is written as JSON whatever its kind, and at full length, unlike in the compact
    // form.
    tagged(kDetailedTag, LogLevel::info,
           "data: " + QString::fromStdString(JsonExact::dump(CredentialMask::maskJson(response.data))));
    handler.next();
    co_return;
}

QCoro::Task<> DetailedLogInterceptor::onError(HttpException& error, ErrorInterceptorHandler& handler) {
    // Failures are written at info level here, whereas the compact form uses error.
    tagged(kDetailedTag, LogLevel::info, "*** HttpException ***:");
    tagged(kDetailedTag, LogLevel::info, "uri: " + error.requestOptions.uriText());
    tagged(kDetailedTag, LogLevel::info, CredentialMask::maskText(error.text()));
    // A failure without an answer, such as a time-out, ends after three records.
    if (error.response)
        tagged(kDetailedTag, LogLevel::info,
               "data: " +
                   QString::fromStdString(JsonExact::dump(CredentialMask::maskJson(error.response->data))));
    handler.next();
    co_return;
}

QCoro::Task<> RequestConfigureInterceptor::onRequest(RequestOptions& options,
                                                     RequestInterceptorHandler& handler) {
    // An empty function is allowed and leaves the request as it is; calling it would throw
    // std::bad_function_call. The function edits the options in place, so next() needs no
    // replacement.
    if (configureRequest_)
        configureRequest_(options);
    handler.next();
    co_return;
}
