#include "app/libs/zorvan_core/models/design_config.h"
#include "app/libs/zorvan_core/models/design_converters.h"
#include "support/tools/decode_error.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(DesignConverters, ColoursReadAndWrite) {
    struct Case {
        const char* text;
        QColor expected;
    };
    const Case cases[] = {
        {"#102030", QColor(16, 32, 48, 255)},
        {"80102030", QColor(16, 32, 48, 128)},
        {"#FFF", QColor(0, 15, 255, 0)}, // short forms are a plain number, alpha included
    };
    for (const Case& c : cases) {
        const auto color = ColorConverterNullable::fromJson(c.text);
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(color->rgba(), c.expected.rgba()) << c.text;
    }
    EXPECT_EQ(ColorConverterNullable::toJson(QColor(16, 32, 48)), "#ff102030");
    EXPECT_FALSE(ColorConverterNullable::fromJson(nullptr));
    EXPECT_THROW(ColorConverterNullable::fromJson("#zz0000"), DecodeError);
    EXPECT_THROW(ColorConverterNullable::fromJson(255), DecodeError);
}

TEST(DesignConverters, LooseNumbers) {
    EXPECT_EQ(DoubleNullableStringConverter::fromJson("1 2.5"), 12.5);
    EXPECT_EQ(DoubleNullableStringConverter::fromJson(7), 7.0);
    EXPECT_FALSE(DoubleNullableStringConverter::fromJson("twelve"));
    EXPECT_FALSE(DoubleNullableStringConverter::fromJson(nullptr));
}

TEST(DesignConverters, TextStyleFromFontFilePath) {
    const TextStyle style =
        TextStyleConverter::fromJson({{"font_family", "https://cdn.example/fonts/Brand-Bold.ttf"},
                                      {"size", 20},
                                      {"letter_spacing", 2},
                                      {"weight", "6 00"},
                                      {"width", 75}});
    EXPECT_EQ(style.fontFamily, "Brand-Bold");
    EXPECT_EQ(style.size, 20.0);
    EXPECT_DOUBLE_EQ(*style.letterSpacing, 0.4);
    EXPECT_EQ(style.wght, 600.0);
    EXPECT_EQ(style.wdth, 75.0);
    EXPECT_EQ(style.fontFamilyFallback, QStringList{"Pragmatica"});

    const Json written = TextStyleConverter::toJson(style);
    EXPECT_EQ(written["letter_spacing"], 2.0);
    EXPECT_EQ(written["font_family"], "Brand-Bold");

    const QFont font = style.toFont();
    EXPECT_EQ(font.weight(), 600);
    EXPECT_EQ(font.stretch(), 75);
    EXPECT_EQ(font.pixelSize(), 20);
}

TEST(DesignConfig, ReadsTypedValuesAndSwitches) {
    struct CapsCase {
        Json caps;
        bool upper;
    };
    const CapsCase capsCases[] = {{"no", false}, {"maybe", true}, {0, false}, {true, true}};
    for (const auto& c : capsCases)
        EXPECT_EQ(DesignConfig::fromJson({{"caps", c.caps}}).isDefaultUpperCase(), c.upper) << c.caps.dump();
    EXPECT_TRUE(DesignConfig::fromJson(Json::object()).isDefaultUpperCase());

    const auto capital = DesignConfig::fromJson({{"preset", "Classic"}});
    EXPECT_FALSE(capital.isBasic() || capital.isClassic() || capital.isModern());
    EXPECT_TRUE(DesignConfig::fromJson({{"preset", "modern"}}).isModern());

    EXPECT_FALSE(DesignConfig::fromJson({{"color_theme", "sepia"}}).colorTheme);
    EXPECT_EQ(DesignConfig::fromJson({{"color_theme", "dark"}}).colorTheme, ColorTheme::dark);
    EXPECT_EQ(DesignConfig::fromJson({{"product_image_shape", "rectangle"}}).getProductImageShape(),
              ProductImageShape::rectangle);
    EXPECT_EQ(DesignConfig::fromJson({{"product_image_shape", "circle"}}).getProductImageShape(),
              ProductImageShape::square);
}

TEST(DesignConfig, WrongTypesFailTheRead) {
    const Json bad[] = {
        {{"preset", 3}},
        {{"banner_label_text_color", 0xffffff}},
        {{"design_config_basic", {{"small", {{"size", 12}}}}}}, // a style without its family
        {{"design_config_classic", "dark"}},
        {{"design_config_modern", {{"languages", {{"ru", "small"}}}}}},
        {{"tapbar_settings", {{{"order", "first"}}}}},
        {{"service_products", {1, 2}}},
    };
    for (const Json& json : bad)
        EXPECT_ANY_THROW(DesignConfig::fromJson(json)) << json.dump();
}

TEST(DesignConfig, DocumentReadAndWrittenAgainKeepsItsValues) {
    const Json document = Json::parse(R"({
        "time_changing_control": "x", "preset": "classic", "caps": "no", "color_theme": "light",
        "apple_tracking": {"any": [1, "two"]}, "rounded_card": "1 6", "heart_icon_color": "#AA102030",
        "maps": {"api_key": "secret"}, "category_schedule": {"mon": {"from": "10:00"}},
        "onboarding": {"a": ["x", "y"]}, "questionnaire": {"sex": true},
        "button_bar_settings": [{"link": "l", "labels": {"ru": "Меню"}}],
        "tapbar_settings": [{"icon": "i", "order": 2.9}],
        "color_styles": {"general": "#010203", "order_error": "#040506"},
        "font_styles": {"title": {"font_family": "Helsa Display", "size": 70, "letter_spacing": -2}},
        "design_config_basic": {"small": {"font_family": "Pragmatica", "size": 12, "letter_spacing": 4},
                                "process": "#FEC001",
                                "languages": {"ru": {"small": null}, "en": {"big": {"font_family": "A"}}}}
    })");
    const Json written = DesignConfig::fromJson(document).toJson();
    EXPECT_EQ(DesignConfig::fromJson(written).toJson(), written);

    // Keys come out in the written order, with normalised values.
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items())
        keys.push_back(key);
    EXPECT_EQ(keys.front(), "apple_tracking");
    EXPECT_EQ(keys.back(), "time_changing_control");
    EXPECT_EQ(written["rounded_card"], 16.0);
    EXPECT_EQ(written["heart_icon_color"], "#aa102030");
    EXPECT_EQ(written["tapbar_settings"][0]["order"], 2);
    EXPECT_EQ(written["maps"]["map_service"], "");
    EXPECT_EQ(written["design_config_basic"]["small"]["letter_spacing"], 4.0);
    EXPECT_EQ(written["design_config_basic"]["languages"]["ru"]["small"], nullptr);
}

TEST(DesignPresets, ResolvedPresetsWriteEveryValue) {
    const Json classic = DesignConfigClassic().toJson();
    EXPECT_EQ(classic["basic"]["size"], 50.0); // the member is named styleBasic60
    EXPECT_EQ(classic["name"]["font_family"], "Helsa Display");
    EXPECT_FALSE(classic["name"].contains("weight"));
    EXPECT_EQ(classic["general"], "#ffd1b155");
    EXPECT_EQ(classic["languages"], Json::object());
    EXPECT_EQ(DesignConfigModern().toJson()["name"]["letter_spacing"], nullptr);

    // fromOptional: the block's values where present, the fallback's elsewhere.
    auto block = DesignConfigBasicOptional::dark();
    block.setColor("general", QColor(1, 2, 3));
    block.setColor("hint", std::nullopt);
    const auto basic = DesignConfigBasic::fromOptional(block, DesignConfigBasic());
    EXPECT_EQ(basic.colorGeneralFF1E1E, QColor(1, 2, 3));
    EXPECT_EQ(basic.colorPlainFFFFFF, QColor(0, 0, 0));   // dark palette
    EXPECT_EQ(basic.colorHint, QColor(0xFF, 0xF1, 0xDC)); // default

    // Overrides drop the keys a block does not have.
    ColorStyles colors;
    colors.set("tertiary", QColor(9, 9, 9));
    colors.set("light", QColor(8, 8, 8));
    const auto overridden = DesignConfigBasicOptional().copyWithColorStyle(colors);
    EXPECT_FALSE(overridden.toJson().contains("tertiary"));
    EXPECT_EQ(overridden.color("light"), QColor(8, 8, 8));
}
