#pragma once

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// The pairing payload: which terminal and plugin component the display belongs to, and the names
// of the restaurant, terminal and terminal group. Every key is required when reading (a DecodeError
// otherwise); writing gives the same keys in the same order.

struct Connection {
    QString terminalId;
    QString componentName;

    static Connection fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

struct IikoTerminal {
    QString id;
    QString name;

    static IikoTerminal fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

struct IikoTerminalGroup {
    QString id;
    QString name;

    static IikoTerminalGroup fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

struct IikoRestaurant {
    QString name;
    QString companyName;
    QString address;

    static IikoRestaurant fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

struct TerminalInfo {
    IikoTerminal terminal;
    IikoTerminalGroup terminalGroup;
    IikoRestaurant restaurant;

    static TerminalInfo fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

struct PayloadData {
    Connection connection;
    TerminalInfo terminalInfo;

    static PayloadData fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

struct RootPayload {
    int64_t secondsLeft = 0;
    PayloadData payload;

    static RootPayload fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};
