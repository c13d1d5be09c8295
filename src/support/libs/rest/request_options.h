#pragma once

#include "support/libs/rest/http_headers.h"

#include <QUrl>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>

// One outgoing request as the interceptors see and may change it.
struct RequestOptions {
    QString method = QStringLiteral("GET");
    QString baseUrl;
    QString path;
    HttpHeaders headers;
    // Entries without a value are left out of the address.
    QList<QPair<QString, std::optional<QString>>> queryParameters;
    // A JSON body, or (with formEncoded) an object of form fields sent as
    // "application/x-www-form-urlencoded".
    std::optional<nlohmann::ordered_json> data;
    bool formEncoded = false;
    // Flags for interceptors: "public", "ignoreTokenError", "not_auth".
    QVariantMap extra;

    // Base address, path and query as one address.
    QUrl uri() const;
    QString uriText() const { return uri().toString(QUrl::FullyEncoded); }
    // The bytes sent as the body (empty for none).
    QByteArray encodedBody() const;
    // The content type of the body, empty for none.
    QByteArray contentType() const;
};
