/*
 * Gives each chain event its way in: a handle method forwards to the matching on method, whose
 * default passes the value on unchanged. The queued kind waits for a turn between the two, with
 * one queue per kind of event.
 */
#include "support/libs/rest/interceptor.h"

QCoro::Task<> Interceptor::onRequest(RequestOptions&, RequestInterceptorHandler& handler) {
    handler.next();
    co_return;
}

QCoro::Task<> Interceptor::onResponse(HttpResponse&, ResponseInterceptorHandler& handler) {
    handler.next();
    co_return;
}

QCoro::Task<> Interceptor::onError(HttpException&, ErrorInterceptorHandler& handler) {
    handler.next();
    co_return;
}

QCoro::Task<> Interceptor::handleRequest(RequestOptions& options, RequestInterceptorHandler& handler) {
    co_await onRequest(options, handler);
}

QCoro::Task<> Interceptor::handleResponse(HttpResponse& response, ResponseInterceptorHandler& handler) {
    co_await onResponse(response, handler);
}

QCoro::Task<> Interceptor::handleError(HttpException& error, ErrorInterceptorHandler& handler) {
    co_await onError(error, handler);
}

QCoro::Task<> QueuedInterceptor::handleRequest(RequestOptions& options, RequestInterceptorHandler& handler) {
    // Kept in a named local so that it lives across the suspensions of onRequest; a temporary
    // would be gone after this statement.
    const auto turn = co_await requests_.enter();
    co_await onRequest(options, handler);
}

QCoro::Task<> QueuedInterceptor::handleResponse(HttpResponse& response, ResponseInterceptorHandler& handler) {
    const auto turn = co_await responses_.enter();
    co_await onResponse(response, handler);
}

QCoro::Task<> QueuedInterceptor::handleError(HttpException& error, ErrorInterceptorHandler& handler) {
    // An onError that awaits another error's handling on this same interceptor would not finish,
    // as that one waits for this turn.
    const auto turn = co_await errors_.enter();
    co_await onError(error, handler);
}
