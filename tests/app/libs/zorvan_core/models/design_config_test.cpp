/*
 * Checks the design settings from single values up to the design in force. The converter tests
 * cover colours, loose numbers and text styles, which DesignConfig then reads as parts of a whole
 * document. The preset tests cover how a partial block is completed from defaults. At the end,
 * colour tables serve as the reference: one test compares them with the preset classes directly,
 * the other applies a configuration and asks the design service.
 */
#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/libs/zorvan_core/models/design_config.h"
#include "app/libs/zorvan_core/models/design_converters.h"
#include "app/libs/zorvan_core/models/design_presets.h"
#include "support/tools/decode_error.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

TEST(DesignConverters, ColoursReadAndWrite) {
    struct Case {
        const char* text;
        QColor expected;
    };
    // Eight digits are alpha first: 80102030 is alpha 128, red 16, green 32, blue 48. Six digits
    // become opaque. "#FFF" is the number 0x00000FFF, which gives alpha 0, red 0, green 15 and
    // blue 255.
    const Case cases[] = {
        {"#102030", QColor(16, 32, 48, 255)},
        {"80102030", QColor(16, 32, 48, 128)},
        {"#FFF", QColor(0, 15, 255, 0)}, // short forms are a plain number, alpha included
    };
    for (const Case& c : cases) {
        const auto color = ColorConverterNullable::fromJson(c.text);
        ASSERT_TRUE(color) << c.text;
        // Comparing the packed values checks the four 8-bit channels, alpha included.
        EXPECT_EQ(color->rgba(), c.expected.rgba()) << c.text;
    }
    EXPECT_EQ(ColorConverterNullable::toJson(QColor(16, 32, 48)), "#ff102030");
    EXPECT_FALSE(ColorConverterNullable::fromJson(nullptr));
    // Null means no colour, but malformed digits and a JSON number are errors.
    EXPECT_THROW(ColorConverterNullable::fromJson("#zz0000"), DecodeError);
    EXPECT_THROW(ColorConverterNullable::fromJson(255), DecodeError);
}

TEST(DesignConverters, LooseNumbers) {
    // Spaces inside the number are dropped, so "1 2.5" reads as 12.5.
    EXPECT_EQ(DoubleNullableStringConverter::fromJson("1 2.5"), 12.5);
    EXPECT_EQ(DoubleNullableStringConverter::fromJson(7), 7.0);
    // Unlike a bad colour, text that is no number gives an empty value and does not throw.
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
    // The family is the file name from the address without its extension.
    EXPECT_EQ(style.fontFamily, "Brand-Bold");
    EXPECT_EQ(style.size, 20.0);
    // Letter spacing is given as a percentage of the size: 2 percent of 20 is 0.4.
    EXPECT_DOUBLE_EQ(*style.letterSpacing, 0.4);
    EXPECT_EQ(style.wght, 600.0);
    EXPECT_EQ(style.wdth, 75.0);
    EXPECT_EQ(style.fontFamilyFallback, QStringList{"Pragmatica"});

    const Json written = TextStyleConverter::toJson(style);
    // Writing turns the spacing back into a percentage, 0.4 / 20 * 100 = 2. The font address is
    // not restored; only the family name is written.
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
    // An unknown word such as "maybe" counts as not set, and the default is upper case.
    const CapsCase capsCases[] = {{"no", false}, {"maybe", true}, {0, false}, {true, true}};
    for (const auto& c : capsCases)
        EXPECT_EQ(DesignConfig::fromJson({{"caps", c.caps}}).isDefaultUpperCase(), c.upper) << c.caps.dump();
    EXPECT_TRUE(DesignConfig::fromJson(Json::object()).isDefaultUpperCase());

    // Preset names are case-sensitive, and an unknown one does not fall back to basic: all three
    // checks are false.
    const auto capital = DesignConfig::fromJson({{"preset", "Classic"}});
    EXPECT_FALSE(capital.isBasic() || capital.isClassic() || capital.isModern());
    EXPECT_TRUE(DesignConfig::fromJson({{"preset", "modern"}}).isModern());

    // An unknown theme leaves the theme unset, while the unknown shape "circle" below becomes
    // square. Neither makes the read fail.
    EXPECT_FALSE(DesignConfig::fromJson({{"color_theme", "sepia"}}).colorTheme);
    EXPECT_EQ(DesignConfig::fromJson({{"color_theme", "dark"}}).colorTheme, ColorTheme::dark);
    EXPECT_EQ(DesignConfig::fromJson({{"product_image_shape", "rectangle"}}).getProductImageShape(),
              ProductImageShape::rectangle);
    EXPECT_EQ(DesignConfig::fromJson({{"product_image_shape", "circle"}}).getProductImageShape(),
              ProductImageShape::square);
}

TEST(DesignConfig, WrongTypesFailTheRead) {
    // Unknown words are tolerated elsewhere, but here the JSON type itself is wrong, as with a
    // colour given as a number or a language block given as a string, and the whole read must
    // throw.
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
    // The first write normalises the input, so stability is checked between two written forms and
    // not against the document.
    EXPECT_EQ(DesignConfig::fromJson(written).toJson(), written);

    // Keys come out in the written order, with normalised values.
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items())
        keys.push_back(key);
    // The input starts with time_changing_control, which comes out last. The order is therefore
    // set by toJson(), and ordered_json preserves it.
    EXPECT_EQ(keys.front(), "apple_tracking");
    EXPECT_EQ(keys.back(), "time_changing_control");
    EXPECT_EQ(written["rounded_card"], 16.0);
    EXPECT_EQ(written["heart_icon_color"], "#aa102030");
    // A fractional order loses its fraction: 2.9 becomes 2.
    EXPECT_EQ(written["tapbar_settings"][0]["order"], 2);
    EXPECT_EQ(written["maps"]["map_service"], "");
    // The spacing survives the conversion both ways: 4 percent of 12 is 0.48, written as 4 again.
    EXPECT_EQ(written["design_config_basic"]["small"]["letter_spacing"], 4.0);
    EXPECT_EQ(written["design_config_basic"]["languages"]["ru"]["small"], nullptr);
}

TEST(DesignPresets, ResolvedPresetsWriteEveryValue) {
    const Json classic = DesignConfigClassic().toJson();
    EXPECT_EQ(classic["basic"]["size"], 50.0); // the member is named styleBasic60
    EXPECT_EQ(classic["name"]["font_family"], "Helsa Display");
    // A weight that is not set is left out of the written style.
    EXPECT_FALSE(classic["name"].contains("weight"));
    EXPECT_EQ(classic["general"], "#ffd1b155");
    EXPECT_EQ(classic["languages"], Json::object());
    EXPECT_EQ(DesignConfigModern().toJson()["name"]["letter_spacing"], nullptr);

    // fromOptional: the block's values where present, the fallback's elsewhere.
    auto block = DesignConfigBasicOptional::dark();
    // The block starts as the dark palette, then gets one colour changed and one removed, so the
    // result shows all three sources: the changed value, the palette and the fallback.
    block.setColor("general", QColor(1, 2, 3));
    block.setColor("hint", std::nullopt);
    const auto basic = DesignConfigBasic::fromOptional(block, DesignConfigBasic());
    EXPECT_EQ(basic.colorGeneralFF1E1E, QColor(1, 2, 3));
    // The hex digits in the member name are the default colour, not the value held: with the dark
    // palette this member is black.
    EXPECT_EQ(basic.colorPlainFFFFFF, QColor(0, 0, 0));   // dark palette
    EXPECT_EQ(basic.colorHint, QColor(0xFF, 0xF1, 0xDC)); // default

    // Overrides drop the keys a block does not have.
    ColorStyles colors;
    // The basic preset has no "tertiary" key, so that override is dropped, while "light" exists
    // and takes the new colour.
    colors.set("tertiary", QColor(9, 9, 9));
    colors.set("light", QColor(8, 8, 8));
    const auto overridden = DesignConfigBasicOptional().copyWithColorStyle(colors);
    EXPECT_FALSE(overridden.toJson().contains("tertiary"));
    EXPECT_EQ(overridden.color("light"), QColor(8, 8, 8));
}

// The colours of the three presets: the built-in defaults, the light and the dark palette of each,
// key by key, as the brand's designers gave them. The design in force must answer the same values
// for every preset and theme, so that no palette drifts from the designed one.
namespace design_palettes_test {

// Colours are stored as 0xRRGGBB with the alpha byte left at zero, so each comparison has to add
// the opaque alpha itself.
struct Row {
    const char* key;
    QRgb byDefault;
    QRgb light;
    QRgb dark;
};

// The default and light columns differ only in plain_1, 0xFFFFFF against 0xFEFEFE. Values are
// compared exactly, so near-equal entries such as 0x42AF00 and 0x43AF00 must not be merged.
const std::vector<Row> kBasic = {
    {"plain_1", 0xFFFFFF, 0xFEFEFE, 0x000000},   {"plain_2", 0x000000, 0x000000, 0xFFFFFF},
    {"basic_1", 0xF8F8F8, 0xF8F8F8, 0x202020},   {"basic_2", 0xD8D8D8, 0xD8D8D8, 0x646464},
    {"basic_3", 0x101010, 0x101010, 0xF8F8F8},   {"dark_1", 0x606060, 0x606060, 0x606060},
    {"superdark", 0x383838, 0x383838, 0x383838}, {"light", 0x202020, 0x202020, 0xD8D8D8},
    {"general", 0xFF1E1E, 0xFF1E1E, 0xFF4040},   {"general_v2", 0x008D42, 0x008D42, 0x008D42},
    {"secondary", 0xFEC001, 0xFEC001, 0xD4A000}, {"secondary_v2", 0xFE9901, 0xFE9901, 0xFE9901},
    {"green", 0x43AF00, 0x43AF00, 0x43AF00},     {"error", 0xFF1E1E, 0xFF1E1E, 0xFF1E1E},
    {"success", 0x42AF00, 0x42AF00, 0x43AF00},   {"hint", 0xFFF1DC, 0xFFF1DC, 0x505050},
    {"process", 0xFEC001, 0xFEC001, 0xFEC001},
};

// Here the defaults equal the dark column in every row, unlike the other two presets, whose
// defaults follow the light one except in a single row.
const std::vector<Row> kClassic = {
    {"basic_1", 0xF8F8F8, 0x080808, 0xF8F8F8},   {"basic_2", 0xD8D8D8, 0x303030, 0xD8D8D8},
    {"basic_3", 0x080808, 0xF8F8F8, 0x080808},   {"dark_1", 0x808080, 0x808080, 0x808080},
    {"dark_2", 0x686868, 0x686868, 0x686868},    {"superdark", 0x303030, 0xD8D8D8, 0x303030},
    {"plain_1", 0x000000, 0xFFFFFF, 0x000000},   {"general", 0xD1B155, 0x977C2C, 0xD1B155},
    {"secondary", 0x625225, 0x625225, 0x625225}, {"tertiary", 0xF4B500, 0xF4B500, 0xF4B500},
    {"hint", 0xFFF1DC, 0xFCFCFC, 0xFFF1DC},      {"error", 0xD15555, 0xD15555, 0xD15555},
    {"success", 0x51CF5E, 0x51CF5E, 0x51CF5E},   {"process", 0xFFDC60, 0xCD9800, 0xFFDC60},
};

// Only process differs between the default and light columns, 0x5F4E11 against 0xD8B845.
const std::vector<Row> kModern = {
    {"basic_1", 0xF0F0F0, 0xF0F0F0, 0x202020},  {"basic_2", 0xD0D0D0, 0xD0D0D0, 0xD0D0D0},
    {"basic_3", 0x202020, 0x202020, 0xF0F0F0},  {"plain_1", 0x000000, 0x000000, 0xFFFFFF},
    {"general", 0xFF6060, 0xFF6060, 0x490606},  {"secondary", 0xFFDC60, 0xFFDC60, 0xCB552A},
    {"tertiary", 0xFFEEB1, 0xFFEEB1, 0xFFEEB1}, {"dark_1", 0x583030, 0x583030, 0xA34522},
    {"green", 0x00740C, 0x00740C, 0x00740C},    {"error", 0x7F0000, 0x7F0000, 0xFF4343},
    {"success", 0x027F00, 0x027F00, 0x037F00},  {"process", 0x5F4E11, 0xD8B845, 0xAB900A},
    {"hint", 0xFFF1DC, 0xFFF1DC, 0x981F1F},
};

// As the design documents write a colour: "#" and the opaque ARGB value in lower case.
std::string written(QRgb rgb) {
    // Padding to six digits keeps leading zeros: 0x00740C becomes "#ff00740c".
    return QStringLiteral("#ff%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toStdString();
}

// Colours are written as strings, text styles as objects.
std::set<std::string> colourKeys(const Json& block) {
    std::set<std::string> keys;
    // The languages entry is an object and drops out too. A colour not written as a string is
    // missing from the set, so the comparison with the table fails.
    for (const auto& [key, value] : block.items())
        if (value.is_string())
            keys.insert(key);
    return keys;
}

std::set<std::string> tableKeys(const std::vector<Row>& rows) {
    // A set ignores order, so table rows may be arranged freely.
    std::set<std::string> keys;
    for (const Row& row : rows)
        keys.insert(row.key);
    return keys;
}

// One preset's three columns against its block: defaults, light palette, dark palette.
template <class Optional, class Resolved> void expectColumns(const std::vector<Row>& rows) {
    // A default-constructed preset holds the built-in defaults, whereas the two palettes come from
    // the optional class.
    const Json defaults = Resolved().toJson();
    const Json light = Optional::light().toJson();
    const Json dark = Optional::dark().toJson();
    // The explicit std::pair fixes the element type, which the other two braced entries need.
    // Comparing whole key sets catches extra keys as well as missing ones.
    for (const auto& [name, column] : {std::pair{"default", &defaults}, {"light", &light}, {"dark", &dark}})
        EXPECT_EQ(colourKeys(*column), tableKeys(rows)) << name << ": keys other than the table's";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // value() returns null for an absent key, so a missing colour shows up as a failed
        // comparison; operator[] on a const object requires the key to exist.
        EXPECT_EQ(defaults.value(row.key, Json()), written(row.byDefault)) << "default";
        EXPECT_EQ(light.value(row.key, Json()), written(row.light)) << "light palette";
        EXPECT_EQ(dark.value(row.key, Json()), written(row.dark)) << "dark palette";
    }
}

class DesignPalettesTest : public BrandFixture {};

TEST_F(DesignPalettesTest, EveryPresetKeepsItsDefaultsAndBothPalettes) {
    {
        // The trace lasts until the end of its block, so a failure names only the preset being
        // checked.
        SCOPED_TRACE("basic");
        expectColumns<DesignConfigBasicOptional, DesignConfigBasic>(kBasic);
    }
    {
        SCOPED_TRACE("classic");
        expectColumns<DesignConfigClassicOptional, DesignConfigClassic>(kClassic);
    }
    {
        SCOPED_TRACE("modern");
        expectColumns<DesignConfigModernOptional, DesignConfigModern>(kModern);
    }
}

// The design in force answers the palette of its theme for every key of the active preset; without
// a theme, classic takes its dark palette and the others their light one.
TEST_F(DesignPalettesTest, TheDesignInForceAnswersThePaletteOfItsTheme) {
    const struct {
        const char* preset;
        const std::vector<Row>* rows;
    } presets[] = {{"basic", &kBasic}, {"classic", &kClassic}, {"modern", &kModern}};
    for (const auto& preset : presets) {
        // The empty string stands for a document without color_theme; the key is then left out,
        // not written empty.
        for (const char* theme : {"light", "dark", ""}) {
            Json document = {{"preset", preset.preset}};
            if (*theme)
                document["color_theme"] = theme;
            // Nine combinations run through the same services, so the design must follow each
            // newly applied configuration and keep nothing of the previous one.
            applyDesign(document);
            const bool dark =
                std::string(theme) == "dark" || (!*theme && std::string(preset.preset) == "classic");
            for (const Row& row : *preset.rows) {
                SCOPED_TRACE(std::string(preset.preset) + " " + (*theme ? theme : "no theme") + " " +
                             row.key);
                const auto color = design()->presetColor(row.key);
                // A missing colour ends the test here, before the optional is dereferenced.
                ASSERT_TRUE(color.has_value());
                // The table has no alpha, so the opaque byte is added. Without a theme, process in
                // modern must be the light 0xD8B845 and not the built-in default 0x5F4E11.
                EXPECT_EQ(color->rgba(), 0xFF000000u | (dark ? row.dark : row.light));
            }
        }
    }
}

} // namespace design_palettes_test
