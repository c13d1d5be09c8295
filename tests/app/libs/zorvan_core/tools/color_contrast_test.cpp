#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "app/libs/zorvan_core/tools/text_legibility.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorContrastTest, RatioFollowsRelativeLuminance) {
    const struct {
        QColor a, b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor("#777777"), Qt::white, 4.48},
        {QColor("#767676"), Qt::white, 4.54},
        {QColor("#FF1E1E"), QColor("#FEFEFE"), 3.82},
        {QColor("#123456"), QColor("#123456"), 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ColorContrast::ratio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString();
}

// Only a text below 3:1 is a fault; a mended one is given 3:1 from 24 px up and 4.5:1 below.
TEST(ColorContrastTest, FaultAndMendTarget) {
    EXPECT_TRUE(ColorContrast::fails(QColor("#D8D8D8"), QColor("#D1B155")));  // 1.47:1
    EXPECT_FALSE(ColorContrast::fails(QColor("#808080"), QColor("#FFF1DC"))); // 3.55:1 stays
    EXPECT_EQ(ColorContrast::mendTarget(23.9), 4.5);
    EXPECT_EQ(ColorContrast::mendTarget(24), 3.0);
}

TEST(ColorContrastTest, WithLightnessForKeepsTheHueAndMovesTheShorterWayJustFarEnough) {
    const struct {
        QColor ground, color;
        double needed;
        bool darker; // the way that is shorter
    } cases[] = {
        {QColor("#F8F8F8"), QColor("#D1B155"), 4.5, true},  // gold on a light card deepens
        {QColor("#080808"), QColor("#5A4A1A"), 4.5, false}, // deep gold on black lightens
        {QColor("#202020"), QColor("#490606"), 3.0, false}, // maroon on dark grey lightens
        {QColor("#FFFFFF"), QColor("#FF1E1E"), 4.5, true},
        {QColor("#D1B155"), QColor("#D8D8D8"), 4.5, true}, // light grey on gold: only darker reaches
        {QColor("#7A7A7A"), QColor("#808080"), 3.0, true}, // either way: the shorter one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color.name().toStdString() + " on " + c.ground.name().toStdString());
        const QColor moved = ColorContrast::withLightnessFor(c.color, c.ground, c.needed);
        EXPECT_GE(ColorContrast::ratio(moved, c.ground), c.needed);
        if (c.color.hslSaturationF() > 0) {
            EXPECT_NEAR(moved.hslHueF(), c.color.hslHueF(), 0.02);
        }
        EXPECT_EQ(moved.lightnessF() < c.color.lightnessF(), c.darker);
        // Just far enough: a step less would not read.
        EXPECT_LT(ColorContrast::ratio(moved, c.ground), c.needed + 0.2);
    }
    // A colour that reads stays as it is; one that cannot reach the contrast goes as far as it can.
    EXPECT_EQ(ColorContrast::withLightnessFor(Qt::black, Qt::white, 4.5), QColor(Qt::black));
    EXPECT_EQ(ColorContrast::withLightnessFor(QColor("#777777"), QColor("#777777"), 21).rgb(),
              QColor(Qt::black).rgb());
}

TEST(ColorContrastTest, OverBlendsBySeeThroughness) {
    EXPECT_EQ(ColorContrast::over(QColor(0, 0, 0, 0), Qt::white), QColor(Qt::white));
    EXPECT_EQ(ColorContrast::over(QColor(0, 0, 0, 255), Qt::white), QColor(Qt::black));
    const QColor half = ColorContrast::over(QColor(0, 0, 0, 128), Qt::white);
    EXPECT_NEAR(half.red(), 127, 1);
}

} // namespace

// The colour a text is painted in on its ground: the designed one wherever it reads at 3:1, the
// same hue moved in lightness just far enough where it does not, and a brand's own colour kept as
// the brand set it, with one warning per key.
namespace text_legibility_test {

using Json = nlohmann::ordered_json;

class TextLegibilityRuleTest : public BrandFixture {};

TEST_F(TextLegibilityRuleTest, DesignedColoursStayUnlessTheyCannotBeRead) {
    applyDesign({{"preset", "basic"}});
    const struct {
        const char* name;
        QColor ground, designed;
        double pixelSize;
        double reached; // the contrast painted; 0: the designed colour itself
    } cases[] = {
        {"reads well", QColor("#FFFFFF"), QColor("#101010"), 14, 0},
        {"between 3:1 and 4.5:1, small", QColor("#FEFEFE"), QColor("#FF1E1E"), 14, 0},
        {"between 3:1 and 4.5:1, large", QColor("#FFF1DC"), QColor("#808080"), 40, 0},
        {"below 3:1, small: 4.5:1", QColor("#D1B155"), QColor("#D8D8D8"), 17, 4.5},
        {"below 3:1, large: 3:1", QColor("#F8F8F8"), QColor("#D1B155"), 70, 3.0},
        {"below 3:1 at 24 px: 3:1", QColor("#202020"), QColor("#490606"), 24, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor painted = TextLegibility::on(c.ground, c.designed, c.pixelSize, "dark_1");
        if (c.reached == 0) {
            EXPECT_EQ(painted, c.designed);
            continue;
        }
        EXPECT_GE(ColorContrast::ratio(painted, c.ground), c.reached);
        EXPECT_LT(ColorContrast::ratio(painted, c.ground), c.reached + 0.2) << "moved further than needed";
        EXPECT_NEAR(painted.hslHueF(), c.designed.hslHueF(), 0.02);
    }
    EXPECT_FALSE(logged(QStringLiteral("Цвет бренда")));
}

TEST_F(TextLegibilityRuleTest, SeeThroughTextIsJudgedAsItShows) {
    applyDesign({{"preset", "basic"}});
    QColor faint(Qt::black);
    faint.setAlphaF(0.6f); // #666666 on white: reads
    EXPECT_EQ(TextLegibility::on(Qt::white, faint, 14), faint);
    faint.setAlphaF(0.2f); // #CCCCCC on white: does not
    const QColor painted = TextLegibility::on(Qt::white, faint, 14);
    EXPECT_GE(ColorContrast::ratio(painted, Qt::white), 4.5);
    EXPECT_EQ(painted.alpha(), 255);
}

TEST_F(TextLegibilityRuleTest, BrandColourThatFailsIsKeptAndWarnedAboutOncePerKey) {
    // Light grey prices on white: the brand's choice, kept, with one warning naming the key.
    const QColor grey("#BBBBBB");
    const Json brand = {{"preset", "basic"}, {"design_config_basic", {{"general", "#BBBBBB"}}}};
    applyDesign(brand);
    EXPECT_TRUE(design()->isBrandColor("general"));
    EXPECT_FALSE(design()->isBrandColor("dark_1"));
    const auto warnings = [&] { return logLines().filter(QStringLiteral("Цвет бренда \"general\"")).size(); };
    EXPECT_EQ(TextLegibility::on(Qt::white, grey, 14, "general"), grey);
    EXPECT_EQ(warnings(), 1);
    applyDesign(brand);
    EXPECT_EQ(TextLegibility::on(Qt::white, grey, 30, "general"), grey);
    EXPECT_EQ(warnings(), 1) << "the same key is warned about once";
    // The same colour under a key the brand did not set is the display's own: mended.
    EXPECT_NE(TextLegibility::on(Qt::white, grey, 14, "dark_1"), grey);

    // A brand colour that reads draws no warning; top-level colours are the brand's when set.
    applyDesign({{"preset", "basic"}, {"color_styles", {{"dark_1", "#202020"}}}});
    EXPECT_TRUE(design()->isBrandColor("dark_1"));
    EXPECT_EQ(TextLegibility::on(Qt::white, QColor("#202020"), 14, "dark_1"), QColor("#202020"));
    EXPECT_FALSE(logged(QStringLiteral("Цвет бренда \"dark_1\"")));
    EXPECT_FALSE(design()->isBrandColor("banner_label_text_color"));
    applyDesign({{"preset", "basic"}, {"banner_label_text_color", "#EEEEEE"}});
    EXPECT_TRUE(design()->isBrandColor("banner_label_text_color"));
    EXPECT_FALSE(design()->isBrandColor("general"));
    EXPECT_EQ(TextLegibility::on(Qt::white, QColor("#EEEEEE"), 14, "banner_label_text_color"),
              QColor("#EEEEEE"));
}

} // namespace text_legibility_test
