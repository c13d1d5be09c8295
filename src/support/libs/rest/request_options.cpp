/*
 * Builds what goes on the wire from a request's fields: the address, the body bytes and the
 * matching content type.
 */
#include "support/libs/rest/request_options.h"

#include "support/tools/json_exact.h"

#include <QUrlQuery>

QUrl RequestOptions::uri() const {
    QString base = baseUrl;
    // Drops one of two meeting slashes: "/api/" and "/orders" give "/api/orders". None is added
    // when both lack one.
    if (base.endsWith('/') && path.startsWith('/'))
        base.chop(1);
    QUrl url(base + path);
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves a bare "+" alone: "a+b" must go out as "a%2Bb".
    for (const auto& [name, value] : queryParameters)
        if (value)
            query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(name)),
                               QString::fromUtf8(QUrl::toPercentEncoding(*value)));
    // setQuery replaces a query already written in the path, so without parameters that one stays.
    if (!query.isEmpty())
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QByteArray RequestOptions::encodedBody() const {
    if (!data)
        return {};
    if (!formEncoded)
        return QByteArray::fromStdString(JsonExact::dump(*data));
    QUrlQuery form;
    // Form data that is not an object has no field names and gives an empty body.
    if (data->is_object()) {
        for (const auto& [key, value] : data->items()) {
            // Strings go in without JSON quotes; other values go in as their JSON text.
            const std::string text = value.is_string() ? value.get<std::string>() : JsonExact::dump(value);
            form.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(key))),
                              QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(text))));
        }
    }
    return form.query(QUrl::FullyEncoded).toUtf8();
}

QByteArray RequestOptions::contentType() const {
    if (!data)
        return {};
    return formEncoded ? QByteArrayLiteral("application/x-www-form-urlencoded")
                       : QByteArrayLiteral("application/json; charset=utf-8");
}
