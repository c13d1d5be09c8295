/*
 * Decodes broker messages according to their method and writes them back. RabbitMessage::fromJson
 * reads the method first because it decides the type of data: a created task leads on to
 * AppContext, a config update to TerminalConfigData, and other methods keep their raw JSON. Later
 * questions about a message are answered from the variant's held type as well as the method text.
 */
#include "app/models/rabbit.h"

#include "support/tools/json_reader.h"

using nlohmann::ordered_json;

QDateTime parseIsoDateTime(const QString& text) {
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Qt reports a bad text only through an invalid QDateTime, so it is turned into an exception
    // here. The path is empty because this function knows the text but not its key.
    if (!time.isValid())
        throw DecodeError({}, "not an ISO-8601 time: \"" + text.toStdString() + "\"");
    return time;
}

CreateTaskData CreateTaskData::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    CreateTaskData task;
    task.id = in.textOr("id");
    task.terminalId = in.textOr("terminal_id");
    task.componentKey = in.textOr("component_key");
    task.relativeExpiration = in.integerOr("relative_expiration");
    task.method = in.textOr("method");
    task.payload = in.decode("payload", AppContext::fromJson);
    // Read as optional text first, then parsed inside decode. The lambda ignores its argument;
    // going through decode ties a parse failure to the created_at key.
    if (const auto createdAt = in.optionalText("created_at"))
        task.createdAt =
            in.decode("created_at", [&](const ordered_json&) { return parseIsoDateTime(*createdAt); });
    return task;
}

ordered_json CreateTaskData::toJson() const {
    ordered_json json = {{"id", id.toStdString()},
                         {"terminal_id", terminalId.toStdString()},
                         {"component_key", componentKey.toStdString()},
                         {"relative_expiration", relativeExpiration},
                         {"method", method.toStdString()},
                         {"payload", payload.toJson()}};
    // Milliseconds are always written, so a time received as 10:00:00 goes out as 10:00:00.000.
    if (createdAt)
        json["created_at"] = createdAt->toString(Qt::ISODateWithMs).toStdString();
    return json;
}

UpdateConfigData UpdateConfigData::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    UpdateConfigData update;
    update.terminalId = in.text("terminal_id");
    update.key = in.text("key");
    update.data = in.decode("data", TerminalConfigData::fromJson);
    return update;
}

ordered_json UpdateConfigData::toJson() const {
    return {{"terminal_id", terminalId.toStdString()}, {"key", key.toStdString()}, {"data", data.toJson()}};
}

// Two methods must match: the message has to hold a created task, and that task's own method has
// to be gs_update_context. For other messages task() is null and the answer is false.
bool RabbitMessage::isGsUpdateContext() const {
    const auto* data = task();
    return data && data->isGsUpdateContext();
}

RabbitMessage RabbitMessage::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    RabbitMessage message;
    message.method = in.text("method");
    // Looked up before the method is judged; only the last branch uses the reference, copying the
    // raw value into the message.
    const auto& data = in.value("data");
    if (message.method == QLatin1String(methodCreateTask))
        message.data = in.decode("data", CreateTaskData::fromJson);
    else if (message.isConfigUpdate())
        message.data = in.decode("data", UpdateConfigData::fromJson);
    else
        message.data = data;
    return message;
}

ordered_json RabbitMessage::toJson() const {
    ordered_json dataJson = std::visit(
        [](const auto& value) -> ordered_json {
            // Raw JSON has no toJson, so this has to be a compile-time choice; a plain if would
            // not compile for that alternative.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, ordered_json>)
                return value;
            else
                return value.toJson();
        },
        data);
    return {{"method", method.toStdString()}, {"data", dataJson}};
}
