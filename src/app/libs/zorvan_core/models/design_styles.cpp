#include "app/libs/zorvan_core/models/design_styles.h"

#include "app/libs/zorvan_core/models/design_converters.h"
#include "support/tools/json_reader.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {
std::ptrdiff_t indexOf(const std::vector<const char*>& keys, std::string_view key) {
    const auto it = std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
    return it == keys.end() ? -1 : it - keys.begin();
}
} // namespace

const std::vector<const char*>& ColorStyles::keys() {
    static const std::vector<const char*> list = {"plain_1",
                                                  "plain_2",
                                                  "basic_1",
                                                  "basic_2",
                                                  "basic_3",
                                                  "dark_1",
                                                  "dark_2",
                                                  "general",
                                                  "secondary",
                                                  "tertiary",
                                                  "superdark",
                                                  "light",
                                                  "hint",
                                                  "error",
                                                  "success",
                                                  "active_order_color",
                                                  "order_complite",
                                                  "order_error",
                                                  "bottombar_background",
                                                  "bottombar_icon",
                                                  "flex_background"};
    return list;
}

ColorStyles::ColorStyles()
    : values_(keys().size()) {}

std::optional<QColor> ColorStyles::get(std::string_view key) const {
    const auto index = indexOf(keys(), key);
    return index < 0 ? std::nullopt : values_[index];
}

void ColorStyles::set(std::string_view key, std::optional<QColor> color) {
    if (const auto index = indexOf(keys(), key); index >= 0)
        values_[index] = color;
}

ColorStyles ColorStyles::fromJson(const Json& json) {
    const JsonReader in(json);
    ColorStyles styles;
    for (size_t i = 0; i < keys().size(); ++i)
        if (in.has(keys()[i]))
            styles.values_[i] = in.decode(keys()[i], ColorConverterNullable::fromJson);
    return styles;
}

Json ColorStyles::toJson() const {
    Json json = Json::object();
    for (size_t i = 0; i < keys().size(); ++i)
        if (values_[i])
            json[keys()[i]] = ColorConverterNullable::toJson(*values_[i]);
    return json;
}

const std::vector<const char*>& FontStyles::keys() {
    static const std::vector<const char*> list = {"small", "small_2", "medium", "name",
                                                  "basic", "big",     "title"};
    return list;
}

FontStyles::FontStyles()
    : values_(keys().size()) {}

std::optional<TextStyle> FontStyles::get(std::string_view key) const {
    const auto index = indexOf(keys(), key);
    return index < 0 ? std::nullopt : values_[index];
}

void FontStyles::set(std::string_view key, std::optional<TextStyle> style) {
    if (const auto index = indexOf(keys(), key); index >= 0)
        values_[index] = std::move(style);
}

FontStyles FontStyles::fromJson(const Json& json) {
    const JsonReader in(json);
    FontStyles styles;
    for (size_t i = 0; i < keys().size(); ++i)
        if (in.has(keys()[i]))
            styles.values_[i] = in.decode(keys()[i], TextStyleConverter::fromJson);
    return styles;
}

Json FontStyles::toJson() const {
    Json json = Json::object();
    for (size_t i = 0; i < keys().size(); ++i)
        if (values_[i])
            json[keys()[i]] = TextStyleConverter::toJson(*values_[i]);
    return json;
}
