#include "app/models/auth_data.h"

#include "app/models/json_fields.h"

using nlohmann::ordered_json;
using namespace JsonFields;

AuthData AuthData::fromJson(const ordered_json& json) {
    AuthData data;
    data.accessToken = text(json, "access_token");
    data.expiresIn = integer(json, "expires_in");
    data.refreshExpiresIn = integer(json, "refresh_expires_in");
    data.refreshToken = text(json, "refresh_token");
    data.tokenType = text(json, "token_type");
    data.notBeforePolicy = integer(json, "not-before-policy");
    data.sessionState = text(json, "session_state");
    data.scope = text(json, "scope");
    return data;
}

ordered_json AuthData::toJson() const {
    return {{"access_token", utf8(accessToken)},      {"expires_in", expiresIn},
            {"refresh_expires_in", refreshExpiresIn}, {"refresh_token", utf8(refreshToken)},
            {"token_type", utf8(tokenType)},          {"not-before-policy", notBeforePolicy},
            {"session_state", utf8(sessionState)},    {"scope", utf8(scope)}};
}

ordered_json AuthData::toJsonWithoutTokens() const {
    ordered_json json = toJson();
    json.erase("access_token");
    json.erase("refresh_token");
    return json;
}
