#include "app/api/refresh_token_interceptor.h"

#include "app/api/configure_request.h"
#include "app/services/service_auth.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/error_reporter.h"
#include "support/libs/error_reporting/http_breadcrumbs_interceptor.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/http_client_builder.h"
#include "support/libs/rest/request_exception.h"

namespace {
const QString kAuthorization = QStringLiteral("Authorization");
const QString kRefreshFailureFlag = QStringLiteral("refreshTokenFailed");

void debugLine(const QString& message, const LogError& error = {}) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<Logger>())
        registry.get<Logger>()->log(LogLevel::debug, message, error);
}

// The answer's status when the failure is an HTTP answer (raw or already mapped).
std::optional<int> answeredStatus(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpException& e) {
        if (e.response && e.type == HttpException::Type::badResponse)
            return e.response->statusCode;
    } catch (const RequestException& e) {
        return e.response.statusCode;
    } catch (...) {
    }
    return std::nullopt;
}

bool isHttpError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpException&) {
        return true;
    } catch (const RequestException&) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

RefreshTokenInterceptor::RefreshTokenInterceptor(std::shared_ptr<HttpClient> retryClient)
    : retryClient_(std::move(retryClient)) {}

std::shared_ptr<HttpClient> RefreshTokenInterceptor::instanceRetryClient() {
    return HttpClientBuilder().instanceHttpClient(
        [](HttpClient& client) {
            client.interceptors().append(std::make_shared<CompactLogInterceptor>());
            client.interceptors().append(std::make_shared<HttpBreadcrumbsInterceptor>());
        },
        configureRequest, HttpClientBuilder::logTypeNone);
}

QCoro::Task<> RefreshTokenInterceptor::onError(HttpException& error, ErrorInterceptorHandler& handler) {
    RequestOptions options = error.requestOptions;
    if (options.extra.value(QStringLiteral("public")).toBool() ||
        options.extra.value(QStringLiteral("ignoreTokenError")).toBool()) {
        handler.next();
        co_return;
    }
    if (!error.response || error.response->statusCode != 401) {
        handler.next();
        co_return;
    }
    const QString uri = options.uriText();
    debugLine("[RefreshTokenInterceptor] on error " + uri);

    auto auth = di<ServiceAuth>();
    const std::optional<QString> token = auth->accessToken();
    const std::optional<QString> sent = options.headers.value(kAuthorization);
    if (token && sent != "Bearer " + *token) {
        debugLine("[RefreshTokenInterceptor] Repeat request on error, because token changed " + uri);
        options.headers.set(kAuthorization, "Bearer " + *token);
        co_await retry(std::move(options), handler);
        co_return;
    }
    // With no token held (the identity service refused the last sign-in) the display signs in
    // again here: passing the 401 on would leave it without a token until it restarts.
    debugLine("[RefreshTokenInterceptor] Try refresh token on error " + uri);
    std::optional<QString> newToken;
    std::exception_ptr refreshError;
    try {
        newToken = co_await refresh();
    } catch (...) {
        refreshError = std::current_exception();
    }
    if (newToken) {
        options.headers.set(kAuthorization, "Bearer " + *newToken);
        debugLine("[RefreshTokenInterceptor] Repeat request after refresh token " + uri);
        co_await retry(std::move(options), handler);
        co_return;
    }

    debugLine("[RefreshTokenInterceptor] Failed refresh token", LogError(error));
    const auto current = auth->accessToken();
    const std::optional<QString> currentHeader =
        current ? std::optional<QString>("Bearer " + *current) : std::nullopt;
    if (currentHeader != sent) {
        debugLine(
            "[RefreshTokenInterceptor] Repeat request on error after failed refresh, because token changed " +
            uri);
        if (currentHeader)
            options.headers.set(kAuthorization, *currentHeader);
        else
            options.headers.remove(kAuthorization);
        co_await retry(std::move(options), handler);
        co_return;
    }

    debugLine("[RefreshTokenInterceptor] Failed refresh token " + uri);
    if (isHttpError(refreshError)) {
        failedRequestReporter_.onError(error);
    } else {
        auto& registry = ServiceRegistry::instance();
        if (registry.isRegistered<ErrorReporter>())
            registry.get<ErrorReporter>()->captureException(LogError(refreshError));
    }
    const auto status = answeredStatus(refreshError);
    if (status && (*status == 422 || *status == 401 || *status == 404)) {
        auth->setAuthData(std::nullopt);
        handler.next();
        co_return;
    }
    // The identity service failed (a server error, no answer, a time-out): that says nothing about
    // this display's sign-in. The request ends with that failure, not with its 401, which would
    // make the caller forget the pairing; the caller retries as after any failed call.
    handler.next(refreshFailure(refreshError, std::move(options)));
}

bool RefreshTokenInterceptor::isRefreshFailure(const RequestOptions& options) {
    return options.extra.value(kRefreshFailureFlag).toBool();
}

HttpException RefreshTokenInterceptor::refreshFailure(const std::exception_ptr& refreshError,
                                                      RequestOptions callOptions) {
    const QString prefix = QStringLiteral("token refresh failed: ");
    // The identity service's own call is what failed, so it is what logs, reports and the caller
    // see: its address, status and answer. Its form holds the service account's password and is
    // left behind; the flag tells the answer apart from the backend's own.
    const auto tokenCall = [](RequestOptions options) {
        options.data.reset();
        options.extra.insert(kRefreshFailureFlag, true);
        return options;
    };
    const auto answer = [&tokenCall](HttpResponse response) {
        response.requestOptions = tokenCall(std::move(response.requestOptions));
        return response;
    };
    const auto named = [](const RequestOptions& options) { return options.method + ' ' + options.uriText(); };
    try {
        std::rethrow_exception(refreshError);
    } catch (const HttpException& e) {
        const RequestOptions options = tokenCall(e.requestOptions);
        return HttpException(options, e.type, prefix + named(options) + ": " + e.message,
                             e.response ? std::optional(answer(*e.response)) : std::nullopt);
    } catch (const RequestException& e) {
        HttpResponse response = answer(e.response);
        const RequestOptions options = response.requestOptions;
        const QString message =
            prefix + named(options) + ",  status code: " + QString::number(response.statusCode);
        return HttpException(options, HttpException::Type::badResponse, message, std::move(response));
    } catch (const std::exception& e) {
        // Not an HTTP failure (an answer that does not decode, a fetch given up): there is no
        // identity service call to name, so the failure stays under this call's request.
        callOptions.extra.insert(kRefreshFailureFlag, true);
        return HttpException(callOptions, HttpException::Type::unknown, prefix + QString::fromUtf8(e.what()));
    } catch (...) {
    }
    callOptions.extra.insert(kRefreshFailureFlag, true);
    return HttpException(callOptions, HttpException::Type::unknown, prefix + QStringLiteral("unknown"));
}

QCoro::Task<QString> RefreshTokenInterceptor::refresh() {
    const AuthData data = co_await di<ServiceAuth>()->getNewToken(false);
    co_return data.accessToken;
}

QCoro::Task<> RefreshTokenInterceptor::retry(RequestOptions options, ErrorInterceptorHandler& handler) {
    std::optional<HttpResponse> response;
    std::optional<HttpException> failure;
    try {
        response = co_await retryClient_->fetch(std::move(options));
    } catch (const HttpException& e) {
        failure = e;
    }
    if (response)
        handler.resolve(std::move(*response));
    else if (failure)
        handler.next(std::move(*failure));
}
