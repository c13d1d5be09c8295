/*
 * Maps the token record to and from JSON key by key, so a new field needs its key in both fromJson
 * and toJson to survive a round trip.
 */
#include "app/models/auth_data.h"

#include "support/tools/json_reader.h"

using nlohmann::ordered_json;

AuthData AuthData::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    AuthData data;
    data.accessToken = in.text("access_token");
    data.expiresIn = in.integer("expires_in");
    data.refreshExpiresIn = in.integer("refresh_expires_in");
    data.refreshToken = in.text("refresh_token");
    data.tokenType = in.text("token_type");
    // Spelled with hyphens, unlike the other keys; toJson has to write the same spelling.
    data.notBeforePolicy = in.integer("not-before-policy");
    data.sessionState = in.text("session_state");
    data.scope = in.text("scope");
    return data;
}

ordered_json AuthData::toJson() const {
    return {{"access_token", accessToken.toStdString()},   {"expires_in", expiresIn},
            {"refresh_expires_in", refreshExpiresIn},      {"refresh_token", refreshToken.toStdString()},
            {"token_type", tokenType.toStdString()},       {"not-before-policy", notBeforePolicy},
            {"session_state", sessionState.toStdString()}, {"scope", scope.toStdString()}};
}

ordered_json AuthData::toJsonWithoutTokens() const {
    // Starts from the full record and erases by name, so a further secret added to toJson shows up
    // here until it is erased too.
    ordered_json json = toJson();
    json.erase("access_token");
    json.erase("refresh_token");
    return json;
}
