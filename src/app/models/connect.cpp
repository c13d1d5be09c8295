/*
 * Converts the connect call's records between JSON and structs in both directions. Plain values
 * are read by key and nested records are handed to their own type's fromJson; toJson walks the
 * same tree back, so a ConnectResponse contains whatever its settings and broker records write.
 * Settings that are not set are left out of the output, and the copyWith methods return a changed
 * copy and leave the source as it was.
 */
#include "app/models/connect.h"

#include "support/tools/json_reader.h"

using nlohmann::ordered_json;

namespace {
// Takes a reader instead of raw JSON, so that Attribute::fromJson and the list in ConnectData
// share one decoding.
Attribute readAttribute(const JsonReader& in) {
    return {in.text("key"), in.text("value")};
}
} // namespace

Attribute Attribute::fromJson(const ordered_json& json) {
    return readAttribute(JsonReader(json));
}
ordered_json Attribute::toJson() const {
    return {{"key", key.toStdString()}, {"value", value.toStdString()}};
}

ConnectData ConnectData::fromJson(const ordered_json& json) {
    ConnectData data;
    data.attributes = JsonReader(json).recordList("attributes", readAttribute);
    return data;
}
ordered_json ConnectData::toJson() const {
    // Made an array explicitly: a default ordered_json is null, and an empty attribute list would
    // then be written as null instead of [].
    ordered_json list = ordered_json::array();
    for (const auto& attribute : attributes)
        list.push_back(attribute.toJson());
    return {{"attributes", list}};
}

RabbitMQConfig RabbitMQConfig::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    RabbitMQConfig config;
    config.user = in.text("user");
    config.password = in.text("password");
    config.vhost = in.text("vhost");
    config.host = in.text("host");
    config.port = in.text("port");
    return config;
}
ordered_json RabbitMQConfig::toJson() const {
    return {{"user", user.toStdString()},
            {"password", password.toStdString()},
            {"vhost", vhost.toStdString()},
            {"host", host.toStdString()},
            {"port", port.toStdString()}};
}

TerminalConfigData TerminalConfigData::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    TerminalConfigData data;
    data.sessionTimeoutMinutes = in.optionalInteger("session_timeout_minutes");
    data.settingsPin = in.optionalText("settings_pin");
    return data;
}
ordered_json TerminalConfigData::toJson() const {
    // Starts as an object, so with neither value set the result is {} and not null. A timeout of 5
    // without a PIN gives {"session_timeout_minutes":5}. A PIN that is set is written in plain
    // text.
    ordered_json json = ordered_json::object();
    if (sessionTimeoutMinutes)
        json["session_timeout_minutes"] = *sessionTimeoutMinutes;
    if (settingsPin)
        json["settings_pin"] = settingsPin->toStdString();
    return json;
}

TerminalConfig TerminalConfig::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    TerminalConfig config;
    // Without the key, data stays empty and toJson leaves the key out again, so "no settings"
    // stays distinct from settings with no values in them.
    if (in.has("data"))
        config.data = in.decode("data", TerminalConfigData::fromJson);
    return config;
}
ordered_json TerminalConfig::toJson() const {
    ordered_json json = ordered_json::object();
    if (data)
        json["data"] = data->toJson();
    return json;
}
// Passing nullopt clears the settings; it does not mean "keep the old ones".
TerminalConfig TerminalConfig::copyWith(std::optional<TerminalConfigData> newData) const {
    TerminalConfig copy = *this;
    copy.data = std::move(newData);
    return copy;
}

ConnectResponse ConnectResponse::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    ConnectResponse response;
    response.id = in.text("id");
    response.number = in.integer("number");
    response.rabbitMqConfig = in.decode("rabbit_mq_config", RabbitMQConfig::fromJson);
    response.config = in.decode("config", TerminalConfig::fromJson);
    // Both lists stay raw JSON, unlike the typed attributes of ConnectData, and toJson writes them
    // back as they were read.
    response.attributes = in.list("attributes");
    response.tasks = in.list("tasks");
    return response;
}
ordered_json ConnectResponse::toJson() const {
    return {{"id", id.toStdString()},
            {"number", number},
            {"rabbit_mq_config", rabbitMqConfig.toJson()},
            {"config", config.toJson()},
            {"attributes", attributes},
            {"tasks", tasks}};
}
ConnectResponse ConnectResponse::copyWith(TerminalConfig newConfig) const {
    ConnectResponse copy = *this;
    copy.config = std::move(newConfig);
    return copy;
}
