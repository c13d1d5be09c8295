#pragma once

#include "support/models/json_serializable_model.h"

#include <QList>
#include <cstdint>
#include <optional>

// The terminals service's connect call: what the display sends about itself and what it gets back
// (broker access and its remote settings). Required keys fail decoding when missing or mistyped.

struct Attribute : JsonSerializableModel {
    QString key;
    QString value;

    Attribute() = default;
    Attribute(QString key, QString value)
        : key(std::move(key))
        , value(std::move(value)) {}

    static Attribute fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("Attribute"); }
};

struct ConnectData : JsonSerializableModel {
    QList<Attribute> attributes;

    static ConnectData fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("ConnectData"); }
};

// Broker access; the port arrives as text. Holds the broker password: never log its JSON.
struct RabbitMQConfig : JsonSerializableModel {
    QString user;
    QString password;
    QString vhost;
    QString host;
    QString port;

    static RabbitMQConfig fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("RabbitMQConfig"); }
};

// The display's remote settings; also the body of "update_config" broker messages. Keys whose
// value is none are left out when written.
struct TerminalConfigData : JsonSerializableModel {
    std::optional<int64_t> sessionTimeoutMinutes;
    std::optional<QString> settingsPin;

    static TerminalConfigData fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("TerminalConfigData"); }
};

struct TerminalConfig : JsonSerializableModel {
    std::optional<TerminalConfigData> data;

    static TerminalConfig fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("TerminalConfig"); }

    TerminalConfig copyWith(std::optional<TerminalConfigData> newData) const;
};

// The connect answer, persisted whole. Holds the broker password and the settings PIN.
struct ConnectResponse : JsonSerializableModel {
    QString id;
    int64_t number = 0;
    RabbitMQConfig rabbitMqConfig;
    TerminalConfig config;
    nlohmann::ordered_json attributes = nlohmann::ordered_json::array();
    nlohmann::ordered_json tasks = nlohmann::ordered_json::array();

    static ConnectResponse fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("ConnectResponse"); }

    ConnectResponse copyWith(TerminalConfig newConfig) const;
};
