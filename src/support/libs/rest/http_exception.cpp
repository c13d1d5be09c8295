/*
 * Composes the error's readable text once, at construction, so that what() can return a pointer
 * into a string the exception itself owns.
 */
#include "support/libs/rest/http_exception.h"

// The text reads this->message because the parameter of that name has already been moved from.
// Changing the public fields later does not change the text. A cancel with message "stop" gives
// "HttpException [request cancelled]: stop".
HttpException::HttpException(RequestOptions requestOptions, Type type, QString message,
                             std::optional<HttpResponse> response)
    : requestOptions(std::move(requestOptions))
    , type(type)
    , message(std::move(message))
    , response(std::move(response))
    , text_(("HttpException [" + typeName(type) + "]: " + this->message).toStdString()) {}

QString HttpException::typeName(Type type) {
    switch (type) {
    case Type::connectionTimeout:
        return QStringLiteral("connection timeout");
    case Type::sendTimeout:
        return QStringLiteral("send timeout");
    case Type::receiveTimeout:
        return QStringLiteral("receive timeout");
    case Type::badCertificate:
        return QStringLiteral("bad certificate");
    case Type::badResponse:
        return QStringLiteral("bad response");
    case Type::cancel:
        return QStringLiteral("request cancelled");
    case Type::connectionError:
        return QStringLiteral("connection error");
    case Type::unknown:
        return QStringLiteral("unknown");
    }
    // Reached for a value outside the enumeration.
    return {};
}
