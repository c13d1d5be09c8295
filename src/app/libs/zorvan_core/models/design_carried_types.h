#pragma once

#include "support/models/json_serializable_model.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Small records of the design document that the display reads and writes back but does not use.

struct ButtonBarSetting : JsonSerializableModel {
    QString link;
    std::optional<nlohmann::ordered_json> labels;

    static ButtonBarSetting fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("ButtonBarSetting"); }
};

struct TimeInterval : JsonSerializableModel {
    QString from;
    QString to;

    static TimeInterval fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("TimeInterval"); }
};

struct MapsConfig : JsonSerializableModel {
    QString mapService;
    QString homescreenMap;
    QString mapStyle;
    QString apiKey;          // a credential: masked in every log line
    QString yandexWebApiKey; // a credential too

    static MapsConfig fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("MapsConfig"); }
};

struct DesignConfigQuestionnaire : JsonSerializableModel {
    std::optional<nlohmann::ordered_json> sex, email, lastName, birthDate, firstName;

    static DesignConfigQuestionnaire fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("DesignConfigQuestionnaire"); }
};

// An entry of the design's "tapbar_settings"; belongs with the build configuration.
struct TapBarSetting : JsonSerializableModel {
    QString deeplink;
    QString icon;
    QString iconActive;
    int order = 0;

    static TapBarSetting fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("TapBarSetting"); }
};
