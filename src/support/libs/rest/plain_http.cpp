/*
 * Sends single requests straight through HttpClient::transmit. Both calls build their options, let
 * answered() turn status errors back into answers, and reduce the answer to a small result.
 */
#include "support/libs/rest/plain_http.h"

#include "support/libs/rest/http_client.h"
#include "support/tools/json_exact.h"

#include <QNetworkAccessManager>

namespace {
RequestOptions optionsFor(const QUrl& url, const QString& method, const QMap<QString, QString>& headers) {
    RequestOptions options;
    options.method = method;
    options.baseUrl = url.toString(QUrl::FullyEncoded);
    // The map runs in key order, so headers are set sorted by name. Of "Accept" and "accept" the
    // later value wins under the first spelling.
    for (auto it = headers.begin(); it != headers.end(); ++it)
        options.headers.set(it.key(), it.value());
    return options;
}

HttpBaseOptions timeouts(std::chrono::milliseconds timeout) {
    return {timeout, timeout, timeout};
}

// Any status counts as an answer here; only transport failures throw.
QCoro::Task<HttpResponse> answered(RequestOptions options, std::chrono::milliseconds timeout) {
    // Lives in the coroutine's frame until the transfer ends, so calls share no connections or
    // cookies.
    QNetworkAccessManager network;
    std::optional<HttpResponse> response;
    try {
        response = co_await HttpClient::transmit(network, std::move(options), timeouts(timeout));
    } catch (const HttpException& error) {
        // A 404 carries a response and is returned; a refused connection has none and is thrown
        // on.
        if (!error.response)
            throw;
        response = *error.response;
    }
    co_return std::move(*response);
}
} // namespace

namespace PlainHttp {

// Arguments are taken by value because the coroutine can outlive the caller's own.
QCoro::Task<GetResult> get(QUrl url, QMap<QString, QString> headers, std::chrono::milliseconds timeout) {
    const HttpResponse response = co_await answered(optionsFor(url, QStringLiteral("GET"), headers), timeout);
    GetResult result{response.statusCode, response.statusMessage, response.rawBody, nullptr};
    try {
        // An empty body is not parsed. A parse failure still returns status and raw body, with
        // json null.
        if (!response.rawBody.isEmpty())
            result.json = JsonExact::parse(response.rawBody.toStdString());
    } catch (const std::exception&) {
        result.json = nullptr;
    }
    co_return result;
}

QCoro::Task<PostResult> post(QUrl url, nlohmann::ordered_json body, QMap<QString, QString> headers,
                             std::chrono::milliseconds timeout) {
    RequestOptions options = optionsFor(url, QStringLiteral("POST"), headers);
    options.data = std::move(body);
    const HttpResponse response = co_await answered(std::move(options), timeout);
    co_return PostResult{response.statusCode, QString::fromUtf8(response.rawBody)};
}

} // namespace PlainHttp
