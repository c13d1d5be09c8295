/*
 * Finds headers in an answer and turns decoded bodies into text.
 */
#include "support/libs/rest/http_response.h"

#include "support/tools/json_exact.h"

std::optional<QString> HttpResponse::header(const QString& name) const {
    // A name listed without values is passed over; of several values the first is returned.
    for (const auto& [key, values] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0 && !values.isEmpty())
            return values.first();
    return std::nullopt;
}

QString bodyTextForm(const nlohmann::ordered_json& body) {
    if (body.is_null())
        return QStringLiteral("null");
    // Taken out directly, since its JSON form would carry quotes.
    if (body.is_string())
        return QString::fromStdString(body.get<std::string>());
    return QString::fromStdString(JsonExact::dump(body));
}
