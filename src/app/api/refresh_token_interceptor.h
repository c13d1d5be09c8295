#pragma once

#include "app/api/failed_request_interceptor.h"
#include "support/libs/rest/http_client.h"

// Turns a 401 from a backend call into a fresh token and one repeat of the call. Errors pass one at
// a time, so several calls failing together cause one token request: the later ones find the token
// already replaced and are simply repeated with it.
class RefreshTokenInterceptor : public QueuedInterceptor {
public:
    explicit RefreshTokenInterceptor(std::shared_ptr<HttpClient> retryClient);

    QCoro::Task<> onError(HttpException& error, ErrorInterceptorHandler& handler) override;

    // The client that repeats requests: no builder logging, the token hook, a compact log and the
    // error reporter's trail, and no refresh of its own (a repeat is never refreshed again).
    static std::shared_ptr<HttpClient> instanceRetryClient();

    // Whether these are the request options of a failed token refresh handed on in place of a
    // call's 401: the identity service's call, not the backend's.
    static bool isRefreshFailure(const RequestOptions& options);

private:
    QCoro::Task<QString> refresh();
    QCoro::Task<> retry(RequestOptions options, ErrorInterceptorHandler& handler);
    // The failure a call ends with when the identity service could not give a token.
    static HttpException refreshFailure(const std::exception_ptr& refreshError, RequestOptions callOptions);

    std::shared_ptr<HttpClient> retryClient_;
    FailedRequestInterceptor failedRequestReporter_{FailedRequestInterceptor::BodyLimit::none,
                                                    FailedRequestInterceptor::BodyLimit::always};
};
