#pragma once

#include "support/models/json_serializable_model.h"

#include <cstdint>
#include <optional>

// Tasks the display posts to its terminal through the terminals service, and the service's
// report of a task.

struct TaskPayload : JsonSerializableModel {
    QString terminalId;
    QString deviceName;
    QString componentKey;

    static TaskPayload fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("TaskPayload"); }
};

struct TaskData : JsonSerializableModel {
    QString method;
    int64_t relativeExpiration = 60;
    TaskPayload payload;

    // "guest_screen_ping" with an empty payload: proves the channel works.
    static TaskData guestScreenPing();

    static TaskData fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("TaskData"); }
};

struct TaskResponse : JsonSerializableModel {
    static constexpr int64_t statusFailed = 2;
    static constexpr int64_t statusCompleted = 3;

    QString id;
    QString terminalId;
    QString componentKey;
    int64_t relativeExpiration = 0;
    QString method;
    std::optional<nlohmann::ordered_json> payload; // raw
    int64_t status = 0;
    std::optional<nlohmann::ordered_json> result; // raw: the order context, or an error
    QString updatedAt;
    QString createdAt;

    static TaskResponse fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("TaskResponse"); }
};
