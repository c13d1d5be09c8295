/*
 * Sends HTTP requests through an interceptor chain and turns each reply into an HttpResponse or an
 * HttpException. fetch runs the request pass, then transmit, then the response pass; a failure in
 * any of these goes through the error pass, which can still turn it into a response. transmit
 * handles one network exchange with its time-outs and body decoding. The extra certificates are
 * one process-wide list, read when each request is built.
 */
#include "support/libs/rest/http_client.h"

#include "support/tools/json_exact.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

namespace {
// A function-local static is built on first use, so callers do not depend on initialization order
// between source files.
QList<QSslCertificate>& trustedExtra() {
    static QList<QSslCertificate> list;
    return list;
}

// An empty body becomes JSON null, a JSON content type is parsed, and everything else becomes a
// JSON string. Matching on "json" also accepts types such as application/problem+json.
nlohmann::ordered_json decodeBody(const QByteArray& body, const QString& contentType) {
    if (body.isEmpty())
        return nullptr;
    if (contentType.contains(QLatin1String("json"), Qt::CaseInsensitive)) {
        try {
            return JsonExact::parse(body.toStdString());
        } catch (const std::exception&) {
            // A body that claims JSON but is not stays text; callers see what the server sent.
        }
    }
    return QString::fromUtf8(body).toStdString();
}

HttpException::Type errorType(QNetworkReply::NetworkError error, bool timedOut) {
    // Checked first because Qt reports an expired transfer time-out as OperationCanceledError,
    // which the switch would turn into cancel.
    if (timedOut)
        return HttpException::Type::receiveTimeout;
    switch (error) {
    case QNetworkReply::TimeoutError:
        return HttpException::Type::connectionTimeout;
    case QNetworkReply::OperationCanceledError:
        return HttpException::Type::cancel;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpException::Type::badCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpException::Type::connectionError;
    default:
        return HttpException::Type::unknown;
    }
}
} // namespace

HttpClient::HttpClient(HttpBaseOptions options)
    : options_(options)
    , network_(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::setAdditionalCaCertificates(QList<QSslCertificate> certificates) {
    trustedExtra() = std::move(certificates);
}

const QList<QSslCertificate>& HttpClient::additionalCaCertificates() {
    return trustedExtra();
}

void HttpClient::applyTrust(QNetworkRequest& request) {
    if (trustedExtra().isEmpty())
        return;
    // Starts from the default configuration and adds to it, so the system's authorities stay
    // accepted.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(trustedExtra());
    request.setSslConfiguration(ssl);
}

// A request interceptor that resolves ends the call at once, without the network or the response
// pass. One that rejects skips the remaining request interceptors and the network and goes to the
// error pass.
QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions options) {
    // A snapshot: a chain changed while this request is in flight does not affect it.
    const auto chain = interceptors_;
    std::optional<HttpResponse> response;
    std::optional<HttpException> error;

    for (const auto& interceptor : chain) {
        // Each interceptor gets a fresh handler, so a decision or replacement cannot carry over
        // from the one before.
        RequestInterceptorHandler handler;
        co_await interceptor->handleRequest(options, handler);
        if (handler.decision() == RequestInterceptorHandler::Decision::resolve)
            co_return std::move(*handler.response());
        if (handler.decision() == RequestInterceptorHandler::Decision::reject) {
            error = std::move(handler.error());
            break;
        }
        // Later interceptors and the transport work with the replaced options.
        if (handler.replaced())
            options = std::move(*handler.replaced());
    }

    if (!error) {
        try {
            response = co_await transmit(*network_, options, options_);
        } catch (const HttpException& failure) {
            // Stored rather than handled here, because C++ does not allow co_await inside a catch
            // handler. Exceptions of other types leave fetch without passing the error
            // interceptors.
            error = failure;
        }
    }

    if (response) {
        for (const auto& interceptor : chain) {
            ResponseInterceptorHandler handler;
            co_await interceptor->handleResponse(*response, handler);
            if (handler.decision() == ResponseInterceptorHandler::Decision::resolve) {
                // Resolving ends the response pass; the remaining interceptors do not see this
                // response.
                response = std::move(handler.response());
                break;
            }
            if (handler.decision() == ResponseInterceptorHandler::Decision::reject) {
                error = std::move(handler.error());
                // The error pass that follows starts again at the front of the chain, so it also
                // reaches the interceptor that rejected.
                response.reset();
                break;
            }
            if (handler.replaced())
                response = std::move(handler.replaced());
        }
    }

    if (error) {
        for (const auto& interceptor : chain) {
            ErrorInterceptorHandler handler;
            co_await interceptor->handleError(*error, handler);
            // A response supplied here goes straight to the caller, without a response pass.
            if (handler.decision() == ErrorInterceptorHandler::Decision::resolve)
                co_return std::move(*handler.response());
            if (handler.decision() == ErrorInterceptorHandler::Decision::reject)
                throw std::move(*handler.error());
            if (handler.replaced())
                error = std::move(handler.replaced());
        }
        // No interceptor settled the error, so the caller gets it in its last replaced form.
        throw std::move(*error);
    }
    co_return std::move(*response);
}

// Options and time-outs are taken by value because the coroutine can outlive the caller's
// arguments; network is a reference and must live until the task ends.
QCoro::Task<HttpResponse> HttpClient::transmit(QNetworkAccessManager& network, RequestOptions options,
                                               HttpBaseOptions timeouts) {
    QNetworkRequest request(options.uri());
    applyTrust(request);
    for (const auto& [name, value] : options.headers.entries())
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    const QByteArray body = options.encodedBody();
    // A Content-Type set by the caller wins over the one derived from the options.
    if (options.data && !options.headers.contains(QStringLiteral("Content-Type")))
        request.setHeader(QNetworkRequest::ContentTypeHeader, options.contentType());
    // No bytes moving for this long ends the request; connecting counts as not moving.
    const auto limit = std::max({timeouts.connectTimeout, timeouts.sendTimeout, timeouts.receiveTimeout});
    request.setTransferTimeout(static_cast<int>(limit.count()));

    // Requests without data use the overload without a body. The reply is released with
    // deleteLater because the coroutine may resume from one of its signals, where deleting it
    // directly is not allowed.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        options.data ? network.sendCustomRequest(request, options.method.toLatin1(), body)
                     : network.sendCustomRequest(request, options.method.toLatin1()),
        [](QNetworkReply* r) { r->deleteLater(); });

    // A connection that does not even start within the connect time-out is given up early.
    bool connectTimedOut = false;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QPointer<QNetworkReply> watched(reply.get());
    bool progressed = false;
    // Using connectTimer as context drops these connections when the coroutine's locals go away.
    // The reply lives a little longer and could otherwise call lambdas that refer to destroyed
    // variables.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &connectTimer, [&] { progressed = true; });
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &connectTimer,
                     [&](qint64 sent, qint64) { progressed = progressed || sent > 0; });
    QObject::connect(&connectTimer, &QTimer::timeout, [&] {
        if (!progressed && watched && watched->isRunning()) {
            // Set before abort, which emits finished and may let the code after the await run.
            connectTimedOut = true;
            watched->abort();
        }
    });
    // With the default 30 s everywhere the timer stays off, since the transfer time-out is just as
    // long. A 5 s connect time-out beside a 30 s receive time-out starts it.
    if (timeouts.connectTimeout < limit)
        connectTimer.start(timeouts.connectTimeout);

    co_await reply.get();
    connectTimer.stop();

    // A status code means the server answered, so codes such as 404 are handled further down with
    // their body. Without one the exchange failed and there is no response to attach.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || connectTimedOut) {
        // This function aborts only for the connect time-out, so another cancellation is reported
        // as a transfer time-out.
        const bool transferTimedOut =
            reply->error() == QNetworkReply::OperationCanceledError && !connectTimedOut;
        const auto type = connectTimedOut ? HttpException::Type::connectionTimeout
                                          : errorType(reply->error(), transferTimedOut);
        throw HttpException(options, type, reply->errorString());
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.rawBody = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        // Lowercase keys bring differently written names together in one entry, whose values keep
        // their arrival order.
        const QString key = QString::fromLatin1(name).toLower();
        auto it = std::find_if(response.headers.begin(), response.headers.end(),
                               [&](const auto& entry) { return entry.first == key; });
        if (it == response.headers.end())
            response.headers.append({key, {QString::fromUtf8(value)}});
        else
            it->second.append(QString::fromUtf8(value));
    }
    // Decodes the saved bytes, because readAll has already drained the reply.
    response.data =
        decodeBody(response.rawBody, reply->header(QNetworkRequest::ContentTypeHeader).toString());
    response.requestOptions = options;
    if (!response.isSuccess()) {
        // The text is built before the response is moved into the exception; a 404 reads "The
        // request answered with status code 404 Not Found".
        const QString text = QStringLiteral("The request answered with status code %1 %2")
                                 .arg(response.statusCode)
                                 .arg(response.statusMessage);
        throw HttpException(options, HttpException::Type::badResponse, text, std::move(response));
    }
    co_return response;
}
