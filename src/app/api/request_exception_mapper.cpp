#include "app/api/request_exception_mapper.h"

#include "app/api/api_texts.h"
#include "app/api/refresh_token_interceptor.h"
#include "support/tools/json_exact.h"

using nlohmann::ordered_json;

namespace {
// A text body may still be JSON that arrived without a JSON content type.
ordered_json decoded(const ordered_json& body) {
    if (!body.is_string())
        return body;
    try {
        return JsonExact::parse(body.get<std::string>());
    } catch (const std::exception&) {
        return body;
    }
}

std::optional<QString> nonBlankText(const ordered_json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>());
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}
} // namespace

RequestException RequestExceptionMapper::instanceException(const HttpResponse& response) const {
    // The identity service's answer to a token refresh made for this call: its words are about the
    // service account, not for the people at the display, and carry no key of this API.
    if (RefreshTokenInterceptor::isRefreshFailure(response.requestOptions))
        return RequestException(response, ApiTexts::errorUnknown(), std::nullopt);
    const ordered_json body = decoded(response.data);
    return RequestException(response, getApiErrorMessages(body), getErrorKey(body));
}

std::optional<QString> RequestExceptionMapper::getErrorKey(const ordered_json& body) {
    if (body.is_null())
        return std::nullopt;
    if (body.is_object()) {
        const auto it = body.find("error_code");
        if (it != body.end()) {
            if (it->is_null())
                return std::nullopt;
            // Expected to be text; anything else is kept in its text form rather than failing.
            return bodyTextForm(*it);
        }
    }
    return bodyTextForm(body);
}

QString RequestExceptionMapper::getApiErrorMessages(const ordered_json& body) {
    if (body.is_object()) {
        if (auto error = nonBlankText(body, "error"))
            return *error;
        if (auto detail = nonBlankText(body, "detail"))
            return *detail;
    }
    return ApiTexts::errorUnknown();
}
