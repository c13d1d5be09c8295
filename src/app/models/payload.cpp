#include "app/models/payload.h"

#include <cmath>

using nlohmann::ordered_json;

namespace {
const ordered_json& field(const ordered_json& json, const char* key) {
    if (!json.is_object())
        throw PayloadDecodeError(std::string("expected an object holding \"") + key + "\"");
    const auto it = json.find(key);
    if (it == json.end())
        throw PayloadDecodeError(std::string("missing key \"") + key + "\"");
    return *it;
}

QString text(const ordered_json& json, const char* key) {
    const auto& value = field(json, key);
    if (!value.is_string())
        throw PayloadDecodeError(std::string("key \"") + key + "\" must be a text");
    return QString::fromStdString(value.get<std::string>());
}

int64_t integer(const ordered_json& json, const char* key) {
    const auto& value = field(json, key);
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_number_float() && std::isfinite(value.get<double>()))
        return static_cast<int64_t>(std::trunc(value.get<double>()));
    throw PayloadDecodeError(std::string("key \"") + key + "\" must be a number");
}

std::string utf8(const QString& value) {
    return value.toStdString();
}
} // namespace

Connection Connection::fromJson(const ordered_json& json) {
    return {text(json, "terminal_id"), text(json, "component_name")};
}
ordered_json Connection::toJson() const {
    return {{"terminal_id", utf8(terminalId)}, {"component_name", utf8(componentName)}};
}

IikoTerminal IikoTerminal::fromJson(const ordered_json& json) {
    return {text(json, "id"), text(json, "name")};
}
ordered_json IikoTerminal::toJson() const {
    return {{"id", utf8(id)}, {"name", utf8(name)}};
}

IikoTerminalGroup IikoTerminalGroup::fromJson(const ordered_json& json) {
    return {text(json, "id"), text(json, "name")};
}
ordered_json IikoTerminalGroup::toJson() const {
    return {{"id", utf8(id)}, {"name", utf8(name)}};
}

IikoRestaurant IikoRestaurant::fromJson(const ordered_json& json) {
    return {text(json, "name"), text(json, "company_name"), text(json, "address")};
}
ordered_json IikoRestaurant::toJson() const {
    return {{"name", utf8(name)}, {"company_name", utf8(companyName)}, {"address", utf8(address)}};
}

TerminalInfo TerminalInfo::fromJson(const ordered_json& json) {
    return {IikoTerminal::fromJson(field(json, "terminal")),
            IikoTerminalGroup::fromJson(field(json, "terminal_group")),
            IikoRestaurant::fromJson(field(json, "restaurant"))};
}
ordered_json TerminalInfo::toJson() const {
    return {{"terminal", terminal.toJson()},
            {"terminal_group", terminalGroup.toJson()},
            {"restaurant", restaurant.toJson()}};
}

PayloadData PayloadData::fromJson(const ordered_json& json) {
    return {Connection::fromJson(field(json, "connection")),
            TerminalInfo::fromJson(field(json, "terminal_info"))};
}
ordered_json PayloadData::toJson() const {
    return {{"connection", connection.toJson()}, {"terminal_info", terminalInfo.toJson()}};
}

RootPayload RootPayload::fromJson(const ordered_json& json) {
    return {integer(json, "seconds_left"), PayloadData::fromJson(field(json, "payload"))};
}
ordered_json RootPayload::toJson() const {
    return {{"seconds_left", secondsLeft}, {"payload", payload.toJson()}};
}
