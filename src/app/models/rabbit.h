#pragma once

#include "app/models/app_context.h"
#include "app/models/connect.h"
#include "support/models/json_serializable_model.h"

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <variant>

// Broker messages the terminal side publishes on the display's queue. Decoding throws a DecodeError
// naming the key path ("data.payload.order.id") and has no partial result.

// A task for a component of a terminal; the only kind handled carries the order context.
struct CreateTaskData : JsonSerializableModel {
    static constexpr const char* methodGsUpdateContext = "gs_update_context";

    QString id;
    QString terminalId;
    QString componentKey;
    int64_t relativeExpiration = 0;
    QString method;
    AppContext payload;
    std::optional<QDateTime> createdAt;

    bool isGsUpdateContext() const { return method == QLatin1String(methodGsUpdateContext); }

    static CreateTaskData fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("CreateTaskData"); }
};

// New remote settings for one component of a terminal.
struct UpdateConfigData : JsonSerializableModel {
    QString terminalId;
    QString key;
    TerminalConfigData data;

    static UpdateConfigData fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("UpdateConfigData"); }
};

struct RabbitMessage : JsonSerializableModel {
    static constexpr const char* methodCreateTask = "create_task";
    static constexpr const char* methodUpdateConfig = "update_config";

    QString method;
    // Raw JSON for methods this display does not know.
    std::variant<CreateTaskData, UpdateConfigData, nlohmann::ordered_json> data;

    bool isConfigUpdate() const { return method == QLatin1String(methodUpdateConfig); }
    bool isGsUpdateContext() const;
    const CreateTaskData* task() const { return std::get_if<CreateTaskData>(&data); }
    const UpdateConfigData* configUpdate() const { return std::get_if<UpdateConfigData>(&data); }

    static RabbitMessage fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("RabbitMessage"); }
};

// ISO-8601 with or without a zone designator (without one it is local time); throws DecodeError
// for any other text.
QDateTime parseIsoDateTime(const QString& text);
