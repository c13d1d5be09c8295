/*
 * Converts the small records of the design document between JSON and their structs. Each fromJson
 * wraps its value in a JsonReader and pulls the members by key, and each toJson writes them under
 * the same keys, so a read followed by a write normalises the record. Members held as optional
 * JSON keep the value they had and are left out when absent, while text and number members are
 * written in any case.
 */
#include "app/libs/zorvan_core/models/design_carried_types.h"

#include "support/tools/json_reader.h"

using Json = nlohmann::ordered_json;

namespace {
// Copies the value out of the reader's document, so the record does not depend on how long that
// document lives. A null pointer from optionalValue becomes an empty optional.
std::optional<Json> any(const JsonReader& in, const char* key) {
    const Json* value = in.optionalValue(key);
    return value ? std::optional<Json>(*value) : std::nullopt;
}

// An absent value leaves the key out altogether instead of writing a null.
void putIfPresent(Json& json, const char* key, const std::optional<Json>& value) {
    if (value)
        json[key] = *value;
}
} // namespace

ButtonBarSetting ButtonBarSetting::fromJson(const Json& json) {
    const JsonReader in(json);
    ButtonBarSetting setting;
    setting.link = in.textOr("link");
    setting.labels = any(in, "labels");
    return setting;
}

Json ButtonBarSetting::toJson() const {
    // Braces holding only pairs that begin with a text become a JSON object; any other element
    // among them would turn the whole list into an array.
    Json json = {{"link", link.toStdString()}};
    putIfPresent(json, "labels", labels);
    return json;
}

TimeInterval TimeInterval::fromJson(const Json& json) {
    const JsonReader in(json);
    TimeInterval interval;
    interval.from = in.textOr("from");
    interval.to = in.textOr("to");
    return interval;
}

Json TimeInterval::toJson() const {
    return {{"from", from.toStdString()}, {"to", to.toStdString()}};
}

MapsConfig MapsConfig::fromJson(const Json& json) {
    const JsonReader in(json);
    MapsConfig maps;
    maps.mapService = in.textOr("map_service");
    maps.homescreenMap = in.textOr("homescreen_map");
    maps.mapStyle = in.textOr("map_style");
    maps.apiKey = in.textOr("api_key");
    maps.yandexWebApiKey = in.textOr("yandex_web_api_key");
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
    const JsonReader in(json);
    DesignConfigQuestionnaire questionnaire;
    questionnaire.sex = any(in, "sex");
    questionnaire.email = any(in, "email");
    questionnaire.lastName = any(in, "last_name");
    questionnaire.birthDate = any(in, "birth_date");
    questionnaire.firstName = any(in, "first_name");
    return questionnaire;
}

Json DesignConfigQuestionnaire::toJson() const {
    // Starts as an explicit object, so a questionnaire without answers is written as {} and not as
    // null.
    Json json = Json::object();
    putIfPresent(json, "sex", sex);
    putIfPresent(json, "email", email);
    putIfPresent(json, "last_name", lastName);
    putIfPresent(json, "birth_date", birthDate);
    putIfPresent(json, "first_name", firstName);
    return json;
}

TapBarSetting TapBarSetting::fromJson(const Json& json) {
    const JsonReader in(json);
    TapBarSetting setting;
    setting.deeplink = in.textOr("deeplink");
    setting.icon = in.textOr("icon");
    setting.iconActive = in.textOr("icon_active");
    setting.order = static_cast<int>(in.integerOr("order"));
    return setting;
}

Json TapBarSetting::toJson() const {
    return {{"deeplink", deeplink.toStdString()},
            {"icon", icon.toStdString()},
            {"icon_active", iconActive.toStdString()},
            {"order", order}};
}
