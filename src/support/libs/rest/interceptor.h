#pragma once

#include "support/libs/rest/http_exception.h"
#include "support/libs/rest/serial_queue.h"

#include <QCoroTask>

// What an interceptor decided for the value it was handed. An interceptor that decides nothing
// passes the value on.
template <typename T> class InterceptorHandler {
public:
    enum class Decision { none, next, resolve, reject };

    // Passes the value on to the next interceptor, unchanged or replaced.
    void next() { decision_ = Decision::next; }
    void next(T replaced) {
        decision_ = Decision::next;
        replaced_ = std::move(replaced);
    }
    // Ends the request with this answer: the request succeeds.
    void resolve(HttpResponse response) {
        decision_ = Decision::resolve;
        response_ = std::move(response);
    }
    // Ends the request with this error.
    void reject(HttpException error) {
        decision_ = Decision::reject;
        error_ = std::move(error);
    }

    Decision decision() const { return decision_; }
    std::optional<T>& replaced() { return replaced_; }
    std::optional<HttpResponse>& response() { return response_; }
    std::optional<HttpException>& error() { return error_; }

private:
    Decision decision_ = Decision::none;
    std::optional<T> replaced_;
    std::optional<HttpResponse> response_;
    std::optional<HttpException> error_;
};

using RequestInterceptorHandler = InterceptorHandler<RequestOptions>;
using ResponseInterceptorHandler = InterceptorHandler<HttpResponse>;
using ErrorInterceptorHandler = InterceptorHandler<HttpException>;

// One link of a client's chain. The values are handed by reference: an interceptor may change them
// in place before passing them on.
class Interceptor {
public:
    virtual ~Interceptor() = default;

    virtual QCoro::Task<> onRequest(RequestOptions& options, RequestInterceptorHandler& handler);
    virtual QCoro::Task<> onResponse(HttpResponse& response, ResponseInterceptorHandler& handler);
    virtual QCoro::Task<> onError(HttpException& error, ErrorInterceptorHandler& handler);

    // What the client calls; a queued interceptor serialises here.
    virtual QCoro::Task<> handleRequest(RequestOptions& options, RequestInterceptorHandler& handler);
    virtual QCoro::Task<> handleResponse(HttpResponse& response, ResponseInterceptorHandler& handler);
    virtual QCoro::Task<> handleError(HttpException& error, ErrorInterceptorHandler& handler);
};

// Handles its events one at a time per kind, in arrival order: a second error waits until the
// first has been passed on, resolved or rejected.
class QueuedInterceptor : public Interceptor {
public:
    QCoro::Task<> handleRequest(RequestOptions& options, RequestInterceptorHandler& handler) override;
    QCoro::Task<> handleResponse(HttpResponse& response, ResponseInterceptorHandler& handler) override;
    QCoro::Task<> handleError(HttpException& error, ErrorInterceptorHandler& handler) override;

private:
    SerialQueue requests_;
    SerialQueue responses_;
    SerialQueue errors_;
};
