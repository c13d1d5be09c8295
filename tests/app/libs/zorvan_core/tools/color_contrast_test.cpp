#include "app/libs/zorvan_core/tools/color_contrast.h"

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

TEST(ColorContrastTest, ReadableOnKeepsTheFirstCandidateThatReads) {
    const QColor white(Qt::white), black(Qt::black), grey("#888888"), darkGrey("#555555");
    EXPECT_EQ(ColorContrast::readableOn(white, {darkGrey, black}), darkGrey);
    EXPECT_EQ(ColorContrast::readableOn(white, {grey, darkGrey, black}), darkGrey);
    // None reads: the one that stands out most.
    EXPECT_EQ(ColorContrast::readableOn(white, {QColor("#EEEEEE"), grey}), grey);
    EXPECT_EQ(ColorContrast::readableOn(white, {grey}, ColorContrast::kLargeText), grey);
}

TEST(ColorContrastTest, ShiftedToReadMovesOnlyTheLightnessAwayFromTheGround) {
    const struct {
        QColor ground, color;
        double needed;
    } cases[] = {
        {QColor("#F8F8F8"), QColor("#D1B155"), 4.5}, // gold on a light card deepens
        {QColor("#080808"), QColor("#856A1F"), 4.5}, // deep gold on black lightens
        {QColor("#202020"), QColor("#490606"), 3.0}, // maroon on dark grey lightens
        {QColor("#FFFFFF"), QColor("#FF1E1E"), 4.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color.name().toStdString() + " on " + c.ground.name().toStdString());
        const QColor shifted = ColorContrast::shiftedToRead(c.ground, c.color, c.needed);
        EXPECT_GE(ColorContrast::ratio(shifted, c.ground), c.needed);
        EXPECT_NEAR(shifted.hslHueF(), c.color.hslHueF(), 0.02);
        // Just far enough: a step less would not read.
        EXPECT_LT(ColorContrast::ratio(shifted, c.ground), c.needed + 0.5);
    }
    // A colour that reads stays as it is.
    EXPECT_EQ(ColorContrast::shiftedToRead(Qt::white, Qt::black), QColor(Qt::black));
}

TEST(ColorContrastTest, OverBlendsBySeeThroughness) {
    EXPECT_EQ(ColorContrast::over(QColor(0, 0, 0, 0), Qt::white), QColor(Qt::white));
    EXPECT_EQ(ColorContrast::over(QColor(0, 0, 0, 255), Qt::white), QColor(Qt::black));
    const QColor half = ColorContrast::over(QColor(0, 0, 0, 128), Qt::white);
    EXPECT_NEAR(half.red(), 127, 1);
}

} // namespace
