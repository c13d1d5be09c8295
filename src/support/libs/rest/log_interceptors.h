#pragma once

#include "support/libs/rest/interceptor.h"

#include <functional>

class Logger;

// One line per request, response and failure; the on-device log viewer parses these lines back.
// Hosts the debug hook that slows down matching responses.
class CompactLogInterceptor : public Interceptor {
public:
    QCoro::Task<> onRequest(RequestOptions& options, RequestInterceptorHandler& handler) override;
    QCoro::Task<> onResponse(HttpResponse& response, ResponseInterceptorHandler& handler) override;
    QCoro::Task<> onError(HttpException& error, ErrorInterceptorHandler& handler) override;

    // The body as logged: JSON for an object or an array of objects, else its plain text form.
    static QString responseBodyText(const nlohmann::ordered_json& body);
    // "name: v1, v2; name2: v"
    static QString responseHeadersText(const HttpResponse& response);
};

// Every part of every request and answer, one record per part, tagged "ControllerApiBase".
class DetailedLogInterceptor : public Interceptor {
public:
    QCoro::Task<> onRequest(RequestOptions& options, RequestInterceptorHandler& handler) override;
    QCoro::Task<> onResponse(HttpResponse& response, ResponseInterceptorHandler& handler) override;
    QCoro::Task<> onError(HttpException& error, ErrorInterceptorHandler& handler) override;
};

// Lets the owner of a client change every outgoing request (base address, headers, flags).
class RequestConfigureInterceptor : public Interceptor {
public:
    using ConfigureRequest = std::function<void(RequestOptions&)>;
    explicit RequestConfigureInterceptor(ConfigureRequest configureRequest)
        : configureRequest_(std::move(configureRequest)) {}

    QCoro::Task<> onRequest(RequestOptions& options, RequestInterceptorHandler& handler) override;

private:
    ConfigureRequest configureRequest_;
};
