/*
 * Builds the pairing record tree from JSON and writes it back. Decoding runs from the root down
 * through the read functions, each nested record being reached with in.record; the public fromJson
 * methods wrap their JSON in a new reader and call the same functions. Encoding goes down the same
 * tree through the nested toJson methods.
 */
#include "app/models/payload.h"

#include "support/tools/json_reader.h"

using nlohmann::ordered_json;

namespace {
// Readers of the nested records, so that a failure names the key path from the root.
Connection readConnection(const JsonReader& in) {
    // Values are matched to the struct's members by position. Both are strings, so reordering the
    // members of Connection would swap them without a compile error; the other string-only records
    // here depend on order in the same way.
    return {in.text("terminal_id"), in.text("component_name")};
}

IikoTerminal readTerminal(const JsonReader& in) {
    return {in.text("id"), in.text("name")};
}

IikoTerminalGroup readTerminalGroup(const JsonReader& in) {
    return {in.text("id"), in.text("name")};
}

IikoRestaurant readRestaurant(const JsonReader& in) {
    return {in.text("name"), in.text("company_name"), in.text("address")};
}

TerminalInfo readTerminalInfo(const JsonReader& in) {
    // Order matters here too, but these members have different types, so a swap does not compile.
    return {in.record("terminal", readTerminal), in.record("terminal_group", readTerminalGroup),
            in.record("restaurant", readRestaurant)};
}

PayloadData readPayloadData(const JsonReader& in) {
    return {in.record("connection", readConnection), in.record("terminal_info", readTerminalInfo)};
}
} // namespace

// The reader made here is a new root, so a failure path starts at this record and not at the
// payload around it.
Connection Connection::fromJson(const ordered_json& json) {
    return readConnection(JsonReader(json));
}
ordered_json Connection::toJson() const {
    return {{"terminal_id", terminalId.toStdString()}, {"component_name", componentName.toStdString()}};
}

IikoTerminal IikoTerminal::fromJson(const ordered_json& json) {
    return readTerminal(JsonReader(json));
}
ordered_json IikoTerminal::toJson() const {
    return {{"id", id.toStdString()}, {"name", name.toStdString()}};
}

IikoTerminalGroup IikoTerminalGroup::fromJson(const ordered_json& json) {
    return readTerminalGroup(JsonReader(json));
}
ordered_json IikoTerminalGroup::toJson() const {
    return {{"id", id.toStdString()}, {"name", name.toStdString()}};
}

IikoRestaurant IikoRestaurant::fromJson(const ordered_json& json) {
    return readRestaurant(JsonReader(json));
}
ordered_json IikoRestaurant::toJson() const {
    return {{"name", name.toStdString()},
            {"company_name", companyName.toStdString()},
            {"address", address.toStdString()}};
}

TerminalInfo TerminalInfo::fromJson(const ordered_json& json) {
    return readTerminalInfo(JsonReader(json));
}
ordered_json TerminalInfo::toJson() const {
    return {{"terminal", terminal.toJson()},
            {"terminal_group", terminalGroup.toJson()},
            {"restaurant", restaurant.toJson()}};
}

PayloadData PayloadData::fromJson(const ordered_json& json) {
    return readPayloadData(JsonReader(json));
}
ordered_json PayloadData::toJson() const {
    return {{"connection", connection.toJson()}, {"terminal_info", terminalInfo.toJson()}};
}

RootPayload RootPayload::fromJson(const ordered_json& json) {
    const JsonReader in(json);
    // One reader serves the whole tree, so a missing terminal id is reported with its full path,
    // payload.terminal_info.terminal.id.
    return {in.integer("seconds_left"), in.record("payload", readPayloadData)};
}
ordered_json RootPayload::toJson() const {
    // ordered_json keeps insertion order, so with 30 seconds left the text begins
    // {"seconds_left":30,"payload":
    return {{"seconds_left", secondsLeft}, {"payload", payload.toJson()}};
}
