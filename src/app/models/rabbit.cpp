#include "app/models/rabbit.h"

#include "app/models/json_fields.h"

using nlohmann::ordered_json;
using namespace JsonFields;

namespace {
QString textOrEmpty(const ordered_json& json, const char* key) {
    return textOrNull(json, key).value_or(QString());
}

const ordered_json& requiredObject(const ordered_json& json, const char* key) {
    const auto& value = required(json, key);
    if (!value.is_object())
        throw DecodeError(std::string("key \"") + key + "\" must be an object, not " + value.type_name());
    return value;
}

void requireObject(const ordered_json& json, const char* what) {
    if (!json.is_object())
        throw DecodeError(std::string(what) + " must be an object, not " + json.type_name());
}
} // namespace

QDateTime parseIsoDateTime(const QString& text) {
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        throw DecodeError("not an ISO-8601 time: \"" + text.toStdString() + "\"");
    return time;
}

CreateTaskData CreateTaskData::fromJson(const ordered_json& json) {
    requireObject(json, "create_task data");
    CreateTaskData task;
    task.id = textOrEmpty(json, "id");
    task.terminalId = textOrEmpty(json, "terminal_id");
    task.componentKey = textOrEmpty(json, "component_key");
    task.relativeExpiration = integerOrNull(json, "relative_expiration").value_or(0);
    task.method = textOrEmpty(json, "method");
    task.payload = AppContext::fromJson(requiredObject(json, "payload"));
    if (const auto createdAt = textOrNull(json, "created_at"))
        task.createdAt = parseIsoDateTime(*createdAt);
    return task;
}

ordered_json CreateTaskData::toJson() const {
    ordered_json json = {{"id", utf8(id)},
                         {"terminal_id", utf8(terminalId)},
                         {"component_key", utf8(componentKey)},
                         {"relative_expiration", relativeExpiration},
                         {"method", utf8(method)},
                         {"payload", payload.toJson()}};
    if (createdAt)
        json["created_at"] = utf8(createdAt->toString(Qt::ISODateWithMs));
    return json;
}

UpdateConfigData UpdateConfigData::fromJson(const ordered_json& json) {
    requireObject(json, "update_config data");
    UpdateConfigData update;
    update.terminalId = text(json, "terminal_id");
    update.key = text(json, "key");
    update.data = TerminalConfigData::fromJson(requiredObject(json, "data"));
    return update;
}

ordered_json UpdateConfigData::toJson() const {
    return {{"terminal_id", utf8(terminalId)}, {"key", utf8(key)}, {"data", data.toJson()}};
}

bool RabbitMessage::isGsUpdateContext() const {
    const auto* data = task();
    return data && data->isGsUpdateContext();
}

RabbitMessage RabbitMessage::fromJson(const ordered_json& json) {
    requireObject(json, "message");
    RabbitMessage message;
    message.method = text(json, "method");
    const auto& data = required(json, "data");
    if (message.method == QLatin1String(methodCreateTask))
        message.data = CreateTaskData::fromJson(data);
    else if (message.isConfigUpdate())
        message.data = UpdateConfigData::fromJson(data);
    else
        message.data = data;
    return message;
}

ordered_json RabbitMessage::toJson() const {
    ordered_json dataJson = std::visit(
        [](const auto& value) -> ordered_json {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, ordered_json>)
                return value;
            else
                return value.toJson();
        },
        data);
    return {{"method", utf8(method)}, {"data", dataJson}};
}
