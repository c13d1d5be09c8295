/*
 * Reads and writes the brand's design document through one table of fields, where each entry pairs
 * a JSON key with a function that reads it into a DesignConfig and one that writes it back.
 * fromJson walks the table and reads the keys the document has; toJson walks the same table and
 * writes the fields that hold a value. The table therefore fixes both the known keys and the
 * output order, and a key outside it is dropped on reading. Typed entries fill members, while
 * carried ones pass through normalise into the carried map.
 */
#include "app/libs/zorvan_core/models/design_config.h"

#include "app/libs/extensions/as_bool.h"
#include "app/libs/zorvan_core/models/design_carried_types.h"
#include "app/libs/zorvan_core/models/design_converters.h"
#include "support/tools/json_reader.h"

#include <functional>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {
// Selects how normalise checks and rewrites a carried value. Any takes the value as it is.
enum class Kind {
    String,
    Any,
    Color,
    Number,
    ButtonBars,
    Schedule,
    Maps,
    Onboarding,
    Questionnaire,
    Strings,
    TapBars
};

// Each entry of a list through its own decoder, failures naming the entry.
template <class Decode> Json listOf(const Json& value, Decode decode) {
    // Checked first because the loop needs a real array: size() also answers for other JSON types,
    // and indexing an object by number would raise the library's own error instead of a
    // DecodeError.
    if (!value.is_array())
        throw DecodeError({}, std::string("expected a list, got ") + value.type_name());
    Json list = Json::array();
    // The index becomes the path of the entry, so a bad third entry is reported under "[2]".
    for (std::size_t i = 0; i < value.size(); ++i)
        list.push_back(JsonReader::decodeAt("[" + std::to_string(i) + "]", value[i], decode));
    return list;
}

// A carried value checked against its kind and written as the display would write it; failures
// are placed under the key by the caller.
Json normalise(Kind kind, const Json& value) {
    // There is no default branch, so a compiler that warns about unhandled enumerators will point
    // here when a Kind is added.
    switch (kind) {
    case Kind::String:
        if (!value.is_string())
            throw DecodeError({}, std::string("expected a text, got ") + value.type_name());
        return value;
    case Kind::Any:
        return value;
    case Kind::Color:
        // A null would give an empty optional, so the dereference relies on a non-null value
        // reaching this case. The text is rewritten in full form: "FF0000" becomes "#ffff0000".
        return ColorConverterNullable::toJson(*ColorConverterNullable::fromJson(value));
    case Kind::Number:
        // A text that is no number turns into null, and the key is then still written, with that
        // null.
        return DoubleNullableStringConverter::toJson(DoubleNullableStringConverter::fromJson(value));
    case Kind::ButtonBars:
    case Kind::TapBars:
        // Both kinds share this loop, and the captured kind picks the record type. Passing each
        // item through fromJson and toJson keeps just the keys the record knows.
        return listOf(value, [kind](const Json& item) {
            return kind == Kind::TapBars ? TapBarSetting::fromJson(item).toJson()
                                         : ButtonBarSetting::fromJson(item).toJson();
        });
    case Kind::Schedule: {
        const JsonReader in(value);
        Json map = Json::object();
        // Each interval is fetched again by name through the reader, not taken from the loop
        // variable, so that a failure can be placed under that name.
        for (const auto& [name, interval] : value.items())
            map[name] =
                in.decode(name.c_str(), [](const Json& v) { return TimeInterval::fromJson(v).toJson(); });
        return map;
    }
    case Kind::Maps:
        return MapsConfig::fromJson(value).toJson();
    case Kind::Onboarding: {
        const JsonReader in(value);
        Json map = Json::object();
        for (const auto& [name, list] : value.items()) {
            // Called for its check alone: the list it returns is dropped and the entry is stored
            // unchanged.
            in.textList(name.c_str());
            map[name] = list;
        }
        return map;
    }
    case Kind::Questionnaire:
        return DesignConfigQuestionnaire::fromJson(value).toJson();
    case Kind::Strings:
        // As with the onboarding lists, only the check matters here; the texts it returns are
        // discarded.
        JsonReader::textsOf(value);
        return value;
    }
    // Each enumerator returns inside the switch, so this line serves only a value outside the
    // enumeration.
    return value;
}

using Reader = std::function<void(DesignConfig&, const Json&)>;
using Writer = std::function<std::optional<Json>(const DesignConfig&)>;
// One key of the document with both directions. An empty optional from write means the design has
// nothing for the key, and toJson then leaves it out.
struct Field {
    const char* key;
    Reader read;
    Writer write;
};

// Checking happens on reading, so writing only copies the map entry. The entry and both lambdas
// keep the key as a bare pointer, so it must live as long as the static table; the string literals
// used there do.
Field carried(const char* key, Kind kind) {
    return {key, [key, kind](DesignConfig& d, const Json& v) { d.carried[key] = normalise(kind, v); },
            [key](const DesignConfig& d) -> std::optional<Json> {
                const auto it = d.carried.find(key);
                // A stored null counts as a value and is written back; only a key missing from the
                // map gives an empty optional.
                return it == d.carried.end() ? std::nullopt : std::optional<Json>(it->second);
            }};
}

// The member pointer tells both lambdas which member to use, so one factory serves the plain text
// members.
Field text(const char* key, std::optional<QString> DesignConfig::*member) {
    return {key,
            [member](DesignConfig& d, const Json& v) {
                // normalise rejects anything but a string before get is called, so a wrong type is
                // reported as a DecodeError and not as the library's type error.
                d.*member = QString::fromStdString(normalise(Kind::String, v).get<std::string>());
            },
            [member](const DesignConfig& d) -> std::optional<Json> {
                return d.*member ? std::optional<Json>((d.*member)->toStdString()) : std::nullopt;
            }};
}

// Unlike a carried colour, this one is held as a QColor and becomes text again only on writing. A
// null leaves the member empty, so its key is not written.
Field color(const char* key, std::optional<QColor> DesignConfig::*member) {
    return {key,
            [member](DesignConfig& d, const Json& v) { d.*member = ColorConverterNullable::fromJson(v); },
            [member](const DesignConfig& d) -> std::optional<Json> {
                return d.*member ? std::optional<Json>(ColorConverterNullable::toJson(*(d.*member)))
                                 : std::nullopt;
            }};
}

// A text that is no number empties the member and the key disappears on writing, whereas a carried
// number would be written as null. A number given as the text "12.5" is written back as the number
// 12.5.
Field number(const char* key, std::optional<double> DesignConfig::*member) {
    return {
        key,
        [member](DesignConfig& d, const Json& v) { d.*member = DoubleNullableStringConverter::fromJson(v); },
        [member](const DesignConfig& d) -> std::optional<Json> {
            return d.*member ? std::optional<Json>(*(d.*member)) : std::nullopt;
        }};
}

// Serves the nested records: T needs a static fromJson and a toJson of its own, which decide what
// is checked and which keys survive.
template <class T> Field model(const char* key, std::optional<T> DesignConfig::*member) {
    return {key, [member](DesignConfig& d, const Json& v) { d.*member = T::fromJson(v); },
            [member](const DesignConfig& d) -> std::optional<Json> {
                return d.*member ? std::optional<Json>((d.*member)->toJson()) : std::nullopt;
            }};
}

// Every key of the document, in the order it is written.
const std::vector<Field>& fields() {
    using D = DesignConfig;
    // Built once, on the first call, and shared by reading and writing, so a new key needs a
    // single entry for both directions. Use carried for a value that is merely kept, and a typed
    // factory when DesignConfig has a member for it.
    static const std::vector<Field> list = {
        carried("active_order", Kind::String),
        carried("alarm_efood", Kind::String),
        carried("android_notification_icon", Kind::String),
        carried("app_metrica_app_id", Kind::String),
        carried("app_metrica_key", Kind::String),
        carried("apple_tracking", Kind::Any),
        text("avatar_placeholder_female", &D::avatarPlaceholderFemale),
        text("avatar_placeholder_male", &D::avatarPlaceholderMale),
        text("avatar_placeholder_neutral", &D::avatarPlaceholderNeutral),
        text("background_dish", &D::backgroundDish),
        carried("background_image", Kind::String),
        color("banner_label_text_color", &D::bannerLabelTextColor),
        carried("brand_cover_placeholder", Kind::String),
        carried("button_bar_settings", Kind::ButtonBars),
        number("button_border_radius", &D::buttonBorderRadius),
        color("button_primary_text_color", &D::buttonPrimaryTextColor),
        color("button_secondary_text_color", &D::buttonSecondaryTextColor),
        {"caps", [](D& d, const Json& v) { d.caps = v; }, [](const D& d) { return d.caps; }},
        carried("catalog_cart_button_enabled", Kind::Any),
        carried("category_schedule", Kind::Schedule),
        carried("click_house_user_name", Kind::String),
        carried("click_house_password", Kind::String),
        text("code_type", &D::codeType),
        carried("collapse_modifier_list", Kind::Any),
        model("color_styles", &D::colorStyles),
        {"color_theme",
         [](D& d, const Json& v) {
             // A value that is not a text fails, but an unknown theme name does not: "blue" gives
             // an empty optional, and the key is then missing from the next write.
             d.colorTheme = DesignConfig::colorThemeFromText(
                 QString::fromStdString(normalise(Kind::String, v).get<std::string>()));
         },
         [](const D& d) -> std::optional<Json> {
             return d.colorTheme
                        ? std::optional<Json>(DesignConfig::colorThemeText(*d.colorTheme).toStdString())
                        : std::nullopt;
         }},
        carried("confirmation_loyalty_status", Kind::Any),
        model("design_config_basic", &D::designConfigBasic),
        model("design_config_classic", &D::designConfigClassic),
        model("design_config_modern", &D::designConfigModern),
        text("dish_placeholder", &D::dishPlaceholder),
        carried("display_mode", Kind::String),
        carried("email_visibility", Kind::Any),
        carried("favorite_icon_active", Kind::String),
        carried("favorite_icon_disable", Kind::String),
        model("font_styles", &D::fontStyles),
        carried("header_logo", Kind::String),
        carried("heart_icon_color", Kind::Color),
        carried("hide_add_button_in_product_card", Kind::Any),
        carried("homescreen_map", Kind::String),
        carried("ipad_ios", Kind::String),
        carried("itc_team_id", Kind::String),
        carried("level_1", Kind::Color),
        carried("level_2", Kind::Color),
        carried("level_3", Kind::Color),
        carried("level_4", Kind::Color),
        carried("loyalty_system", Kind::String),
        carried("nearest_time", Kind::Any),
        carried("map_style", Kind::String),
        carried("maps", Kind::Maps),
        carried("menu_price_product_only", Kind::Any),
        carried("multibrand_start_screen", Kind::String),
        carried("mychoice", Kind::Any),
        carried("onboarding", Kind::Onboarding),
        text("preloader_file", &D::preloaderFile),
        color("preloader_tone", &D::preloaderTone),
        text("preset", &D::preset),
        carried("product_card_borders", Kind::String),
        text("product_image_shape", &D::productImageShape),
        color("product_list_price_text_color", &D::productListPriceTextColor),
        text("promotion_banner_placeholder", &D::promotionBannerPlaceholder),
        carried("questionnaire", Kind::Questionnaire),
        carried("restaurant_for_delivery_show", Kind::Any),
        number("rounded_card", &D::roundedCard),
        carried("rounded_card_margin", Kind::Number),
        carried("service_products", Kind::Strings),
        carried("spent_points_type", Kind::String),
        carried("spices_dish_image", Kind::String),
        carried("splash_screen_background", Kind::String),
        carried("splash_screen_background_video", Kind::String),
        carried("splash_screen_logo", Kind::String),
        carried("splash_screen_preloader", Kind::Any),
        carried("splash_screen_surface_color", Kind::String),
        carried("stamps_done_icon", Kind::String),
        carried("stop-list", Kind::String),
        carried("tapbar_settings", Kind::TapBars),
        carried("tab_active_text_color", Kind::Color),
        carried("tab_bar_icon_active_color", Kind::Color),
        carried("team_id", Kind::String),
        carried("time_changing_control", Kind::String),
    };
    return list;
}
} // namespace

DesignConfig DesignConfig::fromJson(const Json& json) {
    const JsonReader in(json);
    DesignConfig config;
    // Keys are taken in table order, whatever their order in the document. Running each reader
    // inside decode lets a failure be reported under its key.
    for (const Field& field : fields())
        if (in.has(field.key))
            in.decode(field.key, [&](const Json& v) { field.read(config, v); });
    return config;
}

Json DesignConfig::toJson() const {
    // An ordered_json object keeps the order of insertion, which is what turns the table order
    // into the written order. A design without values gives {}.
    Json json = Json::object();
    for (const Field& field : fields())
        if (auto value = field.write(*this))
            json[field.key] = std::move(*value);
    return json;
}

bool DesignConfig::isDefaultUpperCase() const {
    if (!caps)
        return true;
    // A value that asBool cannot read falls back to upper case, just as a missing one does; only a
    // clear false switches it off.
    return ext::asBool(*caps).value_or(true);
}

// An empty optional never equals a text, so a missing shape gives square without a check of its
// own. The comparison is exact, so "Rectangle" gives square too.
ProductImageShape DesignConfig::getProductImageShape() const {
    return productImageShape == QStringLiteral("rectangle") ? ProductImageShape::rectangle
                                                            : ProductImageShape::square;
}

// All three blocks are replaced together: an empty argument clears its block instead of keeping
// the present one.
DesignConfig DesignConfig::copyWithPresets(std::optional<DesignConfigBasicOptional> basic,
                                           std::optional<DesignConfigClassicOptional> classic,
                                           std::optional<DesignConfigModernOptional> modern) const {
    DesignConfig copy = *this;
    copy.designConfigBasic = std::move(basic);
    copy.designConfigClassic = std::move(classic);
    copy.designConfigModern = std::move(modern);
    return copy;
}

// Matches the exact lower-case names; any other text gives an empty optional rather than a
// failure.
std::optional<ColorTheme> DesignConfig::colorThemeFromText(const QString& text) {
    if (text == QStringLiteral("light"))
        return ColorTheme::light;
    if (text == QStringLiteral("dark"))
        return ColorTheme::dark;
    return std::nullopt;
}

// The inverse of colorThemeFromText, so a theme that was read is written with the same word.
QString DesignConfig::colorThemeText(ColorTheme theme) {
    return theme == ColorTheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}
