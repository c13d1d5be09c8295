// The slide indicator: which form a count gets, and what each preset paints.
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "common/app_fixture.h"
#include "support/app/service_registry.h"
#include "views/widgets/widget_slider_indicator.h"

#include <QImage>

namespace {
using Form = WidgetSliderIndicator::Form;

class WidgetSliderIndicatorTest : public AppFixture {
protected:
    QImage render(int count, int index) {
        indicator.setState(count, index);
        indicator.resize(indicator.sizeHint());
        return indicator.grab().toImage();
    }

    WidgetSliderIndicator indicator;
};

// Centre of dot `i` in a dots indicator whose dots are `current` and `other` wide, 5 apart, after
// a padding of 5 (the display scale is 1 here).
QPoint dotCentre(int i, int currentIndex, int current, int other, int height) {
    int x = 5;
    for (int k = 0; k < i; ++k)
        x += (k == currentIndex ? current : other) + 5;
    const int width = i == currentIndex ? current : other;
    return {x + width / 2, height / 2};
}
} // namespace

TEST_F(WidgetSliderIndicatorTest, CountChoosesNothingDotsOrCounter) {
    struct Case {
        int count;
        int index;
        Form form;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, Form::none, ""},
        {1, 0, Form::none, ""},
        {2, 1, Form::dots, ""},
        {5, 4, Form::dots, ""},
        {6, 0, Form::counter, "1 / 6"},
        {8, 2, Form::counter, "3 / 8"},
        {12, 11, Form::counter, "12 / 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QImage image = render(c.count, c.index);
        EXPECT_EQ(indicator.form(), c.form);
        EXPECT_EQ(indicator.counterText(), QString::fromUtf8(c.text));
        if (c.form == Form::none)
            EXPECT_TRUE(indicator.sizeHint().isEmpty());
        else
            EXPECT_FALSE(image.isNull());
    }
}

TEST_F(WidgetSliderIndicatorTest, CounterIsAFixedPill) {
    render(6, 0);
    EXPECT_EQ(indicator.sizeHint(), QSize(50, 20));
    render(40, 39);
    EXPECT_EQ(indicator.sizeHint(), QSize(50, 20));
    EXPECT_EQ(indicator.counterText(), "40 / 40");
}

TEST_F(WidgetSliderIndicatorTest, IndexOutsideTheCountIsKeptInside) {
    indicator.setState(3, 7);
    EXPECT_EQ(indicator.currentIndex(), 2);
    indicator.setState(3, -1);
    EXPECT_EQ(indicator.currentIndex(), 0);
}

TEST_F(WidgetSliderIndicatorTest, DotsPaintEachPresetsColours) {
    for (const char* preset : {"basic", "classic", "modern"}) {
        SCOPED_TRACE(preset);
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
        const QColor currentColor =
            configSwitch([](const DesignConfigBasic& c) { return c.colorSecondaryFEC001; },
                         [](const DesignConfigClassic& c) { return c.colorGeneralD1B155; },
                         [](const DesignConfigModern& c) { return c.colorSecondaryFFDC60; });
        const QColor background = configSwitch(
            [](const DesignConfigBasic& c) { return isDark() ? c.colorBasicF8F8F8 : c.color101010; },
            [](const DesignConfigClassic& c) { return c.colorBasic080808; },
            [](const DesignConfigModern& c) { return isDark() ? c.colorBasicF0F0F0 : c.colorPlain000000; });
        const int other = isModern() ? 6 : 10;

        const QImage image = render(4, 2);
        // Five apart, padded five: 10 for the current dot, `other` for the three others.
        EXPECT_EQ(image.width(), 5 + 10 + 3 * other + 3 * 5 + 5);
        EXPECT_EQ(image.height(), 20);
        EXPECT_EQ(QColor(image.pixel(dotCentre(2, 2, 10, other, 20))), currentColor);
        // Between the dots the container's background shows.
        const QPoint gap = dotCentre(1, 2, 10, other, 20) + QPoint(other / 2 + 2, 0);
        EXPECT_EQ(QColor(image.pixel(gap)), background);
        // Other dots are not the current colour: basic and modern draw rings, classic a veiled dot.
        EXPECT_NE(QColor(image.pixel(dotCentre(0, 2, 10, other, 20))), currentColor);
    }
}

TEST_F(WidgetSliderIndicatorTest, CounterPaintsThePresetPill) {
    for (const char* preset : {"basic", "classic", "modern"}) {
        SCOPED_TRACE(preset);
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
        const QColor background = configSwitch(
            [](const DesignConfigBasic& c) { return isDark() ? c.colorBasicF8F8F8 : c.color101010; },
            [](const DesignConfigClassic& c) { return c.colorBasic080808; },
            [](const DesignConfigModern& c) { return isDark() ? c.colorBasicF0F0F0 : c.colorPlain000000; });
        const QImage image = render(8, 2);
        // The middle of the left end is pill, the corner outside the rounding is not.
        EXPECT_EQ(QColor(image.pixel(4, 10)), background);
        EXPECT_NE(QColor(image.pixel(0, 0)), background);
        // The text is drawn in some other colour.
        bool text = false;
        for (int x = 10; x < 40 && !text; ++x)
            for (int y = 4; y < 16 && !text; ++y)
                text = QColor(image.pixel(x, y)) != background;
        EXPECT_TRUE(text);
    }
}
