#pragma once

#include "support/libs/rest/http_response.h"

#include <exception>
#include <string>

// The HTTP client's one error kind: the request it belongs to and, when the server answered, the
// answer.
class HttpException : public std::exception {
public:
    enum class Type {
        connectionTimeout,
        sendTimeout,
        receiveTimeout,
        badCertificate,
        badResponse,
        cancel,
        connectionError,
        unknown
    };

    HttpException(RequestOptions requestOptions, Type type, QString message,
                  std::optional<HttpResponse> response = std::nullopt);

    // "HttpException [type]: message"
    const char* what() const noexcept override { return text_.c_str(); }
    QString text() const { return QString::fromStdString(text_); }

    static QString typeName(Type type);

    RequestOptions requestOptions;
    Type type;
    QString message;
    std::optional<HttpResponse> response;

private:
    std::string text_;
};
