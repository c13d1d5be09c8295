/*
 * Converts the tasks posted to the terminal, and the service's reports on them, to and from JSON.
 * A TaskData carries a typed TaskPayload, while a TaskResponse keeps payload and result as raw
 * JSON, so their content is not interpreted at this level.
 */
#include "app/models/tasks.h"

#include "support/tools/json_reader.h"

using nlohmann::ordered_json;

TaskPayload TaskPayload::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    TaskPayload payload;
    payload.terminalId = in.text("terminal_id");
    payload.deviceName = in.text("device_name");
    payload.componentKey = in.text("component_key");
    return payload;
}
ordered_json TaskPayload::toJson() const {
    return {{"terminal_id", terminalId.toStdString()},
            {"device_name", deviceName.toStdString()},
            {"component_key", componentKey.toStdString()}};
}

// The payload is left at its defaults, so unless the caller fills it in, toJson still writes all
// three payload keys, each with an empty string.
TaskData TaskData::guestScreenPing() {
    TaskData task;
    task.method = QStringLiteral("guest_screen_ping");
    // Equal to the member's default, but set here as well, so changing that default leaves the
    // ping at 60.
    task.relativeExpiration = 60;
    return task;
}

TaskData TaskData::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    TaskData task;
    task.method = in.text("method");
    task.relativeExpiration = in.integer("relative_expiration");
    task.payload = in.decode("payload", TaskPayload::fromJson);
    return task;
}
ordered_json TaskData::toJson() const {
    return {{"method", method.toStdString()},
            {"relative_expiration", relativeExpiration},
            {"payload", payload.toJson()}};
}

TaskResponse TaskResponse::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    TaskResponse task;
    task.id = in.text("id");
    task.terminalId = in.text("terminal_id");
    task.componentKey = in.text("component_key");
    task.relativeExpiration = in.integer("relative_expiration");
    task.method = in.text("method");
    // A null pointer leaves the optional empty, and toJson then omits the key. Otherwise the value
    // is copied, so the response does not depend on the JSON it was read from. The result below
    // works the same way.
    if (const auto* payload = in.optionalValue("payload"))
        task.payload = *payload;
    task.status = in.integer("status");
    if (const auto* result = in.optionalValue("result"))
        task.result = *result;
    // Both times stay plain text and are not parsed, unlike created_at in CreateTaskData, so they
    // are written back exactly as they came.
    task.updatedAt = in.text("updated_at");
    task.createdAt = in.text("created_at");
    return task;
}
ordered_json TaskResponse::toJson() const {
    ordered_json json = {{"id", id.toStdString()},
                         {"terminal_id", terminalId.toStdString()},
                         {"component_key", componentKey.toStdString()},
                         {"relative_expiration", relativeExpiration},
                         {"method", method.toStdString()}};
    // The object is filled in steps to keep the key order: payload belongs between method and
    // status, and result between status and updated_at.
    if (payload)
        json["payload"] = *payload;
    json["status"] = status;
    if (result)
        json["result"] = *result;
    json["updated_at"] = updatedAt.toStdString();
    json["created_at"] = createdAt.toStdString();
    return json;
}
