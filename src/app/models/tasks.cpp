#include "app/models/tasks.h"

#include "app/models/json_fields.h"

using nlohmann::ordered_json;
using namespace JsonFields;

TaskPayload TaskPayload::fromJson(const ordered_json& json) {
    TaskPayload payload;
    payload.terminalId = text(json, "terminal_id");
    payload.deviceName = text(json, "device_name");
    payload.componentKey = text(json, "component_key");
    return payload;
}
ordered_json TaskPayload::toJson() const {
    return {{"terminal_id", utf8(terminalId)},
            {"device_name", utf8(deviceName)},
            {"component_key", utf8(componentKey)}};
}

TaskData TaskData::guestScreenPing() {
    TaskData task;
    task.method = QStringLiteral("guest_screen_ping");
    task.relativeExpiration = 60;
    return task;
}

TaskData TaskData::fromJson(const ordered_json& json) {
    TaskData task;
    task.method = text(json, "method");
    task.relativeExpiration = integer(json, "relative_expiration");
    task.payload = TaskPayload::fromJson(object(json, "payload"));
    return task;
}
ordered_json TaskData::toJson() const {
    return {
        {"method", utf8(method)}, {"relative_expiration", relativeExpiration}, {"payload", payload.toJson()}};
}

TaskResponse TaskResponse::fromJson(const ordered_json& json) {
    TaskResponse task;
    task.id = text(json, "id");
    task.terminalId = text(json, "terminal_id");
    task.componentKey = text(json, "component_key");
    task.relativeExpiration = integer(json, "relative_expiration");
    task.method = text(json, "method");
    if (const auto* payload = optional(json, "payload"))
        task.payload = *payload;
    task.status = integer(json, "status");
    if (const auto* result = optional(json, "result"))
        task.result = *result;
    task.updatedAt = text(json, "updated_at");
    task.createdAt = text(json, "created_at");
    return task;
}
ordered_json TaskResponse::toJson() const {
    ordered_json json = {{"id", utf8(id)},
                         {"terminal_id", utf8(terminalId)},
                         {"component_key", utf8(componentKey)},
                         {"relative_expiration", relativeExpiration},
                         {"method", utf8(method)}};
    if (payload)
        json["payload"] = *payload;
    json["status"] = status;
    if (result)
        json["result"] = *result;
    json["updated_at"] = utf8(updatedAt);
    json["created_at"] = utf8(createdAt);
    return json;
}
