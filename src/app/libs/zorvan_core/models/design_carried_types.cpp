#include "app/libs/zorvan_core/models/design_carried_types.h"

#include "app/libs/zorvan_core/models/json_read.h"

using Json = nlohmann::ordered_json;
using namespace JsonRead;

namespace {
std::optional<Json> any(const Json& json, const char* key) {
    const Json* value = find(json, key);
    return value ? std::optional<Json>(*value) : std::nullopt;
}

void putIfPresent(Json& json, const char* key, const std::optional<Json>& value) {
    if (value)
        json[key] = *value;
}
} // namespace

ButtonBarSetting ButtonBarSetting::fromJson(const Json& json) {
    requireObject(json, QStringLiteral("ButtonBarSetting"));
    ButtonBarSetting setting;
    setting.link = string(json, "link");
    setting.labels = any(json, "labels");
    return setting;
}

Json ButtonBarSetting::toJson() const {
    Json json = {{"link", link.toStdString()}};
    putIfPresent(json, "labels", labels);
    return json;
}

TimeInterval TimeInterval::fromJson(const Json& json) {
    requireObject(json, QStringLiteral("TimeInterval"));
    TimeInterval interval;
    interval.from = string(json, "from");
    interval.to = string(json, "to");
    return interval;
}

Json TimeInterval::toJson() const {
    return {{"from", from.toStdString()}, {"to", to.toStdString()}};
}

MapsConfig MapsConfig::fromJson(const Json& json) {
    requireObject(json, QStringLiteral("MapsConfig"));
    MapsConfig maps;
    maps.mapService = string(json, "map_service");
    maps.homescreenMap = string(json, "homescreen_map");
    maps.mapStyle = string(json, "map_style");
    maps.apiKey = string(json, "api_key");
    maps.yandexWebApiKey = string(json, "yandex_web_api_key");
    return maps;
}

Json MapsConfig::toJson() const {
    return {{"map_service", mapService.toStdString()},
            {"homescreen_map", homescreenMap.toStdString()},
            {"map_style", mapStyle.toStdString()},
            {"api_key", apiKey.toStdString()},
            {"yandex_web_api_key", yandexWebApiKey.toStdString()}};
}

DesignConfigQuestionnaire DesignConfigQuestionnaire::fromJson(const Json& json) {
    requireObject(json, QStringLiteral("DesignConfigQuestionnaire"));
    DesignConfigQuestionnaire questionnaire;
    questionnaire.sex = any(json, "sex");
    questionnaire.email = any(json, "email");
    questionnaire.lastName = any(json, "last_name");
    questionnaire.birthDate = any(json, "birth_date");
    questionnaire.firstName = any(json, "first_name");
    return questionnaire;
}

Json DesignConfigQuestionnaire::toJson() const {
    Json json = Json::object();
    putIfPresent(json, "sex", sex);
    putIfPresent(json, "email", email);
    putIfPresent(json, "last_name", lastName);
    putIfPresent(json, "birth_date", birthDate);
    putIfPresent(json, "first_name", firstName);
    return json;
}

TapBarSetting TapBarSetting::fromJson(const Json& json) {
    requireObject(json, QStringLiteral("TapBarSetting"));
    TapBarSetting setting;
    setting.deeplink = string(json, "deeplink");
    setting.icon = string(json, "icon");
    setting.iconActive = string(json, "icon_active");
    setting.order = static_cast<int>(integer(json, "order"));
    return setting;
}

Json TapBarSetting::toJson() const {
    return {{"deeplink", deeplink.toStdString()},
            {"icon", icon.toStdString()},
            {"icon_active", iconActive.toStdString()},
            {"order", order}};
}
