#pragma once

#include "support/libs/rest/request_options.h"

#include <QStringList>

// A server's answer. The body is decoded JSON when the server declared JSON and it parses, else the
// body's text as a JSON string; null when there is no body.
struct HttpResponse {
    int statusCode = 0;
    QString statusMessage;
    nlohmann::ordered_json data;
    QByteArray rawBody;
    QList<QPair<QString, QStringList>> headers;
    RequestOptions requestOptions;

    std::optional<QString> header(const QString& name) const;
    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

// The text form of a decoded body: a text as it is, anything else as JSON, none as "null".
QString bodyTextForm(const nlohmann::ordered_json& body);
