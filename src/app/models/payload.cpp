#include "app/models/payload.h"

#include "app/models/json_fields.h"

using nlohmann::ordered_json;

namespace {
// Decoding failures keep their own type so callers can tell a bad payload from other faults.
template <typename F> decltype(auto) decoding(F read) {
    try {
        return read();
    } catch (const JsonFields::DecodeError& error) {
        throw PayloadDecodeError(error.what());
    }
}

const ordered_json& field(const ordered_json& json, const char* key) {
    return decoding([&]() -> const ordered_json& { return JsonFields::required(json, key); });
}

QString text(const ordered_json& json, const char* key) {
    return decoding([&] { return JsonFields::text(json, key); });
}

int64_t integer(const ordered_json& json, const char* key) {
    return decoding([&] { return JsonFields::integer(json, key); });
}

using JsonFields::utf8;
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

RootPayload RootPayload::copyWith(std::optional<int64_t> newSecondsLeft,
                                  std::optional<PayloadData> newPayload) const {
    return {newSecondsLeft.value_or(secondsLeft), newPayload ? std::move(*newPayload) : payload};
}
