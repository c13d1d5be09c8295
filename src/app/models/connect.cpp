#include "app/models/connect.h"

#include "app/models/json_fields.h"

using nlohmann::ordered_json;
using namespace JsonFields;

namespace {
const ordered_json& array(const ordered_json& json, const char* key) {
    const auto& value = required(json, key);
    if (!value.is_array())
        throw DecodeError(std::string("key \"") + key + "\" must be an array, not " + value.type_name());
    return value;
}
} // namespace

Attribute Attribute::fromJson(const ordered_json& json) {
    return {text(json, "key"), text(json, "value")};
}
ordered_json Attribute::toJson() const {
    return {{"key", utf8(key)}, {"value", utf8(value)}};
}

ConnectData ConnectData::fromJson(const ordered_json& json) {
    ConnectData data;
    for (const auto& item : array(json, "attributes"))
        data.attributes.append(Attribute::fromJson(item));
    return data;
}
ordered_json ConnectData::toJson() const {
    ordered_json list = ordered_json::array();
    for (const auto& attribute : attributes)
        list.push_back(attribute.toJson());
    return {{"attributes", list}};
}

RabbitMQConfig RabbitMQConfig::fromJson(const ordered_json& json) {
    RabbitMQConfig config;
    config.user = text(json, "user");
    config.password = text(json, "password");
    config.vhost = text(json, "vhost");
    config.host = text(json, "host");
    config.port = text(json, "port");
    return config;
}
ordered_json RabbitMQConfig::toJson() const {
    return {{"user", utf8(user)},
            {"password", utf8(password)},
            {"vhost", utf8(vhost)},
            {"host", utf8(host)},
            {"port", utf8(port)}};
}

TerminalConfigData TerminalConfigData::fromJson(const ordered_json& json) {
    TerminalConfigData data;
    data.sessionTimeoutMinutes = integerOrNull(json, "session_timeout_minutes");
    data.settingsPin = textOrNull(json, "settings_pin");
    return data;
}
ordered_json TerminalConfigData::toJson() const {
    ordered_json json = ordered_json::object();
    if (sessionTimeoutMinutes)
        json["session_timeout_minutes"] = *sessionTimeoutMinutes;
    if (settingsPin)
        json["settings_pin"] = utf8(*settingsPin);
    return json;
}

TerminalConfig TerminalConfig::fromJson(const ordered_json& json) {
    TerminalConfig config;
    if (const auto* data = optional(json, "data")) {
        if (!data->is_object())
            throw DecodeError(std::string("key \"data\" must be an object, not ") + data->type_name());
        config.data = TerminalConfigData::fromJson(*data);
    }
    return config;
}
ordered_json TerminalConfig::toJson() const {
    ordered_json json = ordered_json::object();
    if (data)
        json["data"] = data->toJson();
    return json;
}
TerminalConfig TerminalConfig::copyWith(std::optional<TerminalConfigData> newData) const {
    TerminalConfig copy = *this;
    copy.data = std::move(newData);
    return copy;
}

ConnectResponse ConnectResponse::fromJson(const ordered_json& json) {
    ConnectResponse response;
    response.id = text(json, "id");
    response.number = integer(json, "number");
    response.rabbitMqConfig = RabbitMQConfig::fromJson(object(json, "rabbit_mq_config"));
    response.config = TerminalConfig::fromJson(object(json, "config"));
    response.attributes = array(json, "attributes");
    response.tasks = array(json, "tasks");
    return response;
}
ordered_json ConnectResponse::toJson() const {
    return {{"id", utf8(id)},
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
