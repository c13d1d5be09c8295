/*
 * These tests check how a number label formats its value and when it counts up or down to a new
 * one instead of showing it at once. A formatter made by numberFormatter turns the number into
 * text, and setValue either starts the animation from the previous value or sets the new one
 * directly. What decides is whether the previous value has been painted, so grab() stands in for a
 * guest looking at the label. The animation's clock is moved by hand, so no test waits for real
 * time.
 */
#include "views/widgets/widget_animated_counter.h"

#include <gtest/gtest.h>

namespace {

WidgetAnimatedCounter::Formatter rubles() {
    return WidgetAnimatedCounter::numberFormatter({}, 0, QStringLiteral("."), QStringLiteral(" ₽"));
}

TEST(WidgetAnimatedCounterTest, FormatsPrefixGroupedNumberAndSuffix) {
    struct Case {
        double value;
        const char* prefix;
        int precision;
        const char* separator;
        const char* suffix;
        const char* expected;
    };
    // Only the whole part is grouped, in threes from the right, and the decimal mark is a dot
    // whatever the separator is: 1234.5 with two decimals and dot grouping becomes 1.234.50. The
    // minus sign is not counted as a digit, so -1234 becomes -1.234.
    const Case cases[] = {
        {1234, "", 0, ".", " ₽", "1.234 ₽"},
        {999, "", 0, ".", " ₽", "999 ₽"},
        {1234.5, "", 2, ".", " ₽", "1.234.50 ₽"},
        {150, "—", 0, " ", "", "—150"},
        {12000, "+ ", 0, " ", "", "+ 12 000"},
        {123456789012.0, "", 0, ".", " ₽", "123.456.789.012 ₽"},
        {1234567.25, "", 2, " ", "", "1 234 567.25"},
        {-1234, "", 0, ".", "", "-1.234"},
        {0, "", 0, ".", " ₽", "0 ₽"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto format = WidgetAnimatedCounter::numberFormatter(QString::fromUtf8(c.prefix), c.precision,
                                                                   QString::fromUtf8(c.separator),
                                                                   QString::fromUtf8(c.suffix));
        EXPECT_EQ(format(c.value), QString::fromUtf8(c.expected));
    }
}

TEST(WidgetAnimatedCounterTest, FirstValueIsShownAtOnceWithoutCounting) {
    WidgetAnimatedCounter counter(rubles());
    counter.setValue(1234);
    EXPECT_EQ(counter.text(), QStringLiteral("1.234 ₽"));
    EXPECT_EQ(counter.startValue(), 1234);
    EXPECT_NE(counter.animation().state(), QAbstractAnimation::Running);
}

TEST(WidgetAnimatedCounterTest, ChangeCountsFromTheOldValueToTheNew) {
    WidgetAnimatedCounter counter(rubles());
    counter.setValue(100);
    // Painting into a pixmap is enough to mark the value as seen; the label need not be shown.
    counter.grab(); // the guest has seen it
    counter.setValue(1100);
    ASSERT_EQ(counter.animation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(counter.animation().duration(), 2000);
    EXPECT_EQ(counter.startValue(), 100);

    counter.animation().setCurrentTime(0);
    EXPECT_EQ(counter.text(), QStringLiteral("100 ₽"));
    counter.animation().setCurrentTime(1000);
    // Halfway through, only the bounds are checked, so the test does not depend on the easing
    // curve.
    EXPECT_GT(counter.shownValue(), 100);
    EXPECT_LT(counter.shownValue(), 1100);
    counter.animation().setCurrentTime(2000);
    EXPECT_EQ(counter.text(), QStringLiteral("1.100 ₽"));

    // A later change starts from the value given last, not from zero.
    counter.setValue(600);
    EXPECT_EQ(counter.startValue(), 1100);
    counter.animation().setCurrentTime(0);
    EXPECT_EQ(counter.text(), QStringLiteral("1.100 ₽"));
}

TEST(WidgetAnimatedCounterTest, SameValueDoesNotRestartTheCount) {
    WidgetAnimatedCounter counter(rubles());
    counter.setValue(100);
    counter.grab();
    counter.setValue(500);
    counter.animation().setCurrentTime(700);
    const double frame = counter.shownValue();

    // The new value is compared with the target of the count, not with the number on show: at 700
    // ms the label is still below 500, yet the count must go on from where it is.
    counter.setValue(500);
    EXPECT_EQ(counter.animation().currentTime(), 700);
    EXPECT_EQ(counter.shownValue(), frame);
    EXPECT_EQ(counter.startValue(), 100);
}

TEST(WidgetAnimatedCounterTest, CountsOnlyFromAValueTheGuestHasSeen) {
    WidgetAnimatedCounter counter(rubles());
    counter.setValue(100);
    // Never painted: the next value comes at once.
    counter.setValue(200);
    EXPECT_NE(counter.animation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(counter.text(), QStringLiteral("200 ₽"));

    // Seen, then hidden (as the order panel behind the idle view): the value after it comes at once.
    counter.show();
    counter.grab();
    // Hiding withdraws the seen mark, and showing the label again does not bring it back; that
    // takes another paint, as the grab further down shows.
    counter.hide();
    counter.show();
    counter.setValue(300);
    EXPECT_NE(counter.animation().state(), QAbstractAnimation::Running);
    // The start moves to 300 together with the value. If it stayed at 200, moving the clock below
    // could bring back a number between the two.
    EXPECT_EQ(counter.startValue(), 300);
    counter.animation().setCurrentTime(1000); // a stopped count stays on its value
    EXPECT_EQ(counter.text(), QStringLiteral("300 ₽"));

    // Seen while shown: a change counts again.
    counter.grab();
    counter.setValue(400);
    EXPECT_EQ(counter.animation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(counter.startValue(), 300);
}

} // namespace
