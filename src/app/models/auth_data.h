#pragma once

#include "support/models/json_serializable_model.h"

#include <cstdint>

// The identity service's token answer, kept as received. Every key is required when reading.
struct AuthData : JsonSerializableModel {
    QString accessToken;
    int64_t expiresIn = 0;
    int64_t refreshExpiresIn = 0;
    QString refreshToken;
    QString tokenType;
    int64_t notBeforePolicy = 0;
    QString sessionState;
    QString scope;

    static AuthData fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("AuthData"); }

    // The record without "access_token" and "refresh_token", for log lines.
    nlohmann::ordered_json toJsonWithoutTokens() const;
};
