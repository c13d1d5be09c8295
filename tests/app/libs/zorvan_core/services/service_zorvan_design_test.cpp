/*
 * Checks how the design service turns a configuration document into the active preset, colour
 * theme, colours and text styles, and how the switch helpers read them. Most tests apply a
 * document through the fixture and then query the service or the helpers, which answer for the
 * preset in force. Others force a preset or theme over the document, use the stored debug switch,
 * or make a rebuild fail. Forced values outlast a new document until they are cleared with
 * nullopt.
 */
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/models/event_design_update.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

using Json = nlohmann::ordered_json;

namespace {
// Builds the JSON form of a text style; tests usually vary just the size, so the number shows
// which layer supplied it.
Json style(double size, const char* family = "Pragmatica") {
    return {{"font_family", family}, {"size", size}};
}
} // namespace

class ServiceZorvanDesignTest : public BrandFixture {};

TEST_F(ServiceZorvanDesignTest, BeforeAnyDocumentTheSwitchesAnswerForBasicDefaults) {
    // Without a document all three preset blocks are present but empty, and basic is named as the
    // preset.
    EXPECT_EQ(design()->designConfig().toJson(), Json::parse(R"({"design_config_basic":{},
        "design_config_classic":{},"design_config_modern":{},"preset":"basic"})"));
    EXPECT_TRUE(isBasic());
    EXPECT_EQ(dividerSize(), 1.0);
    EXPECT_EQ(design()->basic().colorGeneralFF1E1E, QColor(0xFF, 0x1E, 0x1E));
}

TEST_F(ServiceZorvanDesignTest, PresetChoosesPaletteThemeAndSwitches) {
    struct Case {
        Json design;
        ColorTheme theme;
        double divider;
        QRgb general; // the active preset's general colour
    };
    // Each preset has its own default theme, and color_theme replaces it. Classic is dark with
    // 0xFFD1B155 by default; with "light" it keeps the 1.5 divider but takes 0xFF977C2C. The
    // preset name is case-sensitive, so "Modern" falls back to basic.
    const Case cases[] = {
        {Json::object(), ColorTheme::light, 1.0, 0xFFFF1E1E},
        {{{"preset", "classic"}}, ColorTheme::dark, 1.5, 0xFFD1B155},
        {{{"preset", "classic"}, {"color_theme", "light"}}, ColorTheme::light, 1.5, 0xFF977C2C},
        {{{"preset", "modern"}}, ColorTheme::light, 2.0, 0xFFFF6060},
        {{{"preset", "modern"}, {"color_theme", "dark"}}, ColorTheme::dark, 2.0, 0xFF490606},
        {{{"preset", "Modern"}}, ColorTheme::light, 1.0, 0xFFFF1E1E}, // no preset: basic answers
    };
    for (const Case& c : cases) {
        applyDesign(c.design);
        SCOPED_TRACE(c.design.dump());
        EXPECT_EQ(getColorTheme(), c.theme);
        EXPECT_EQ(isDark(), c.theme == ColorTheme::dark);
        EXPECT_EQ(dividerSize(), c.divider);
        // The presets are separate types with differently named fields, so the caller passes one
        // accessor for each and the switch uses the one for the active preset.
        const QColor general = configSwitch([](const DesignConfigBasic& p) { return p.colorGeneralFF1E1E; },
                                            [](const DesignConfigClassic& p) { return p.colorGeneralD1B155; },
                                            [](const DesignConfigModern& p) { return p.colorGeneralFF6060; });
        EXPECT_EQ(general.rgba(), c.general);
    }
    applyDesign(Json::object());
    // The property name ends in FFFFFF but the light palette supplies FEFEFE, so this value shows
    // that the palette was really applied.
    EXPECT_EQ(design()->basic().colorPlainFFFFFF, QColor(0xFE, 0xFE, 0xFE)); // light palette applied
}

TEST_F(ServiceZorvanDesignTest, LayersAndOverridesResolveByPriority) {
    applyDesign({{"preset", "classic"},
                 {"color_styles", {{"general", "#010203"}, {"plain_2", "#040506"}}},
                 {"font_styles", {{"title", style(33, "Helsa Display")}}},
                 {"design_config_classic",
                  {{"general", "#0A0B0C"},
                   {"small", style(11)},
                   {"medium", style(21)},
                   {"languages", {{"ru", {{"medium", style(22)}}}, {"en", {{"small", style(99)}}}}}}},
                 {"design_config_modern", {{"general", "#111111"}}}});
    const auto& classic = design()->classic();
    // For the general colour, "#010203" from color_styles beats "#0A0B0C" from the classic block.
    // Below that come the language replacement, the block itself and finally the palette; medium
    // goes from 21 to 22 through "ru".
    EXPECT_EQ(classic.colorGeneralD1B155, QColor(1, 2, 3)); // top-level colour wins over the block
    EXPECT_EQ(classic.styleTitle70.size, 33.0);
    EXPECT_EQ(classic.styleSmall12.size, 11.0);                        // "en" replacements are not applied
    EXPECT_EQ(classic.styleMedium20.size, 22.0);                       // "ru" replacement
    EXPECT_EQ(classic.colorSecondary625225, QColor(0x62, 0x52, 0x25)); // palette fills the rest
    // Top-level overrides reach only the active preset.
    EXPECT_EQ(design()->modern().colorGeneralFF6060, QColor(0x11, 0x11, 0x11));

    applyDesign({{"preset", "basic"}, {"font_styles", {{"title", style(33)}}}});
    // The title override leaves no "title" entry in the basic preset, while classic took it above.
    EXPECT_EQ(design()->basic().toJson().contains("title"), false);
}

TEST_F(ServiceZorvanDesignTest, MergeIsFirstWinsOnTopLevelKeys) {
    // The first map that has a key wins, even with null, so "modern" does not replace the null
    // preset. Nested objects are not merged: "a" keeps only x, and y is dropped. Just "b" comes
    // from the second map.
    const Json merged = ServiceZorvanDesign::_mergeMaps(
        {{{"preset", nullptr}, {"a", {{"x", 1}}}}, {{"preset", "modern"}, {"a", {{"y", 2}}}, {"b", 3}}});
    EXPECT_EQ(merged, Json::parse(R"({"preset":null,"a":{"x":1},"b":3})"));
}

TEST_F(ServiceZorvanDesignTest, ForcedPresetAndThemePostUpdatesUntilCleared) {
    int updates = 0;
    auto subscription =
        di<ToolsEventBus>()->subscribe<EventDesignUpdate>([&](const EventDesignUpdate&) { ++updates; });
    applyDesign({{"preset", "classic"}});

    design()->setDesignConfigType(QString("modern"));
    EXPECT_TRUE(isModern());
    applyDesign({{"preset", "basic"}}); // a new document keeps the forced preset
    EXPECT_TRUE(isModern());
    design()->setDesignConfigColor(QString("dark"));
    EXPECT_TRUE(isDark());
    // Clearing the forced values reveals the document applied in the meantime, so the result is
    // basic and not the earlier classic.
    design()->setDesignConfigType(std::nullopt);
    design()->setDesignConfigColor(std::nullopt);
    EXPECT_TRUE(isBasic());
    EXPECT_TRUE(isLight());
    // The two type changes and the two colour changes post one event each; the two applied
    // documents add none.
    EXPECT_EQ(updates, 4);
    // The subscriber holds a reference to the local counter, so it must be gone before the test
    // returns.
    subscription->unsubscribe();
}

TEST_F(ServiceZorvanDesignTest, DebugSwitchUsesTheBuiltInDesign) {
    // Writing the switch to storage rebuilds nothing by itself, so it has to come before the
    // document is applied.
    di<ToolsStorage>()->putBool(ServiceZorvanDesign::keyUseDefaultConfig, true);
    applyDesign({{"preset", "classic"}, {"caps", false}});
    EXPECT_TRUE(isBasic());
    // The document's "caps" value is ignored together with its preset, so upper case stays on.
    EXPECT_TRUE(design()->isDefaultUpperCase());
    design()->setDesignConfigType(QString("modern"));
    // A forced preset still takes priority over the debug switch.
    EXPECT_TRUE(isModern());
}

TEST_F(ServiceZorvanDesignTest, FailedRebuildKeepsThePreviousDesign) {
    applyDesign({{"preset", "modern"}});
    const auto service = di<ServiceZorvanBuildConfig>();
    BuildConfig broken;
    // Classic differs from the modern design in force, so a partly applied configuration would
    // show. The faulty entry sits in the basic block, so a block can fail the rebuild without
    // belonging to the chosen preset.
    broken.generalConfig.designConfig.preset = QString("classic");
    broken.generalConfig.designConfig.designConfigBasic = DesignConfigBasicOptional();
    broken.generalConfig.designConfig.designConfigBasic->languages = Json{{"ru", Json::object()}};
    // A "ru" entry that is not an object cannot be applied.
    (*broken.generalConfig.designConfig.designConfigBasic->languages)["ru"] = Json::array();
    EXPECT_ANY_THROW(service->setBuildConfig(broken));
    // The exception reaches the caller, and the earlier design goes on answering.
    EXPECT_TRUE(isModern());
}

TEST_F(ServiceZorvanDesignTest, TextSwitchScalesTheChosenSize) {
    applyDesign({{"preset", "classic"}});
    const TextStyle chosen = textSwitch([](const DesignConfigBasic& p) { return p.styleSmall12; },
                                        [](const DesignConfigClassic& p) { return p.styleTitle70; },
                                        [](const DesignConfigModern& p) { return p.styleSmall12; });
    // ext::f scales the size picked for the active preset: 70 from the classic title, not 12 from
    // the other two.
    EXPECT_DOUBLE_EQ(*chosen.size, ext::f(70));
    const TextStyle sizeless = textSwitch([](const DesignConfigBasic&) { return TextStyle(); },
                                          [](const DesignConfigClassic&) { return TextStyle(); },
                                          [](const DesignConfigModern&) { return TextStyle(); });
    // A style without a size is treated as 14 before scaling.
    EXPECT_DOUBLE_EQ(*sizeless.size, ext::f(14));
    // Classic is active, so neither accessor is used and the result is the default value of its
    // return type: 0 for int and an empty QString.
    EXPECT_EQ(onlyBasic([](const DesignConfigBasic&) { return 5; }), 0);
    EXPECT_EQ(onlyModern([](const DesignConfigModern&) { return QString("m"); }), QString());
}
