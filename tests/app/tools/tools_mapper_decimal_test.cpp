/*
 * Checks, table by table, how ToolsMapperDecimal turns amounts into price texts, decides whether
 * cents are shown and rounds to whole units. Values are written as text and parsed into Decimal,
 * so no binary floating point error enters the expectations. Negative amounts stand beside
 * positive ones because sign affects both grouping and the direction of rounding.
 */
#include "app/tools/tools_mapper_decimal.h"

#include <gtest/gtest.h>

namespace {
// The text must be a valid number, as the parse result is dereferenced without a check.
Decimal decimal(const char* text) {
    return *Decimal::parse(text);
}
// Test tables write the no-break space as "_".
QString underscoresToNbsp(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('_'), QChar(0x00A0));
}
} // namespace

TEST(ToolsMapperDecimalTest, PriceTexts) {
    // All three forms pad to two places but do not cut longer fractions: 0.125 stays 0.125. The
    // grouped form splits thousands, and the optional one also drops the fraction of whole
    // amounts, so 1234 gives 1234.00, 1_234.00 and 1_234, while 12.5 gives 12.50 in each.
    const struct {
        const char* value;
        const char *twoAfterDot, *grouped, *optional;
    } cases[] = {
        {"0", "0.00", "0.00", "0"},
        {"5", "5.00", "5.00", "5"},
        {"12.5", "12.50", "12.50", "12.50"},
        {"12.50", "12.50", "12.50", "12.50"},
        {"0.35", "0.35", "0.35", "0.35"},
        {"1234", "1234.00", "1_234.00", "1_234"},
        {"1234567.8", "1234567.80", "1_234_567.80", "1_234_567.80"},
        {"0.125", "0.125", "0.125", "0.125"},
        {"99.999", "99.999", "99.999", "99.999"},
        {"1000", "1000.00", "1_000.00", "1_000"},
        {"1000.5", "1000.50", "1_000.50", "1_000.50"},
        {"100", "100.00", "100.00", "100"},
        {"999", "999.00", "999.00", "999"},
        {"123456789012", "123456789012.00", "123_456_789_012.00", "123_456_789_012"},
        {"999999999999.99", "999999999999.99", "999_999_999_999.99", "999_999_999_999.99"},
        {"-0.35", "-0.35", "-0.35", "-0.35"},
        {"-5", "-5.00", "-5.00", "-5"},
        {"-123", "-123.00", "-123.00", "-123"},
        {"-1234.5", "-1234.50", "-1_234.50", "-1_234.50"},
        {"-123456789012", "-123456789012.00", "-123_456_789_012.00", "-123_456_789_012"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToolsMapperDecimal::twoAfterDot(decimal(c.value)), underscoresToNbsp(c.twoAfterDot))
            << c.value;
        EXPECT_EQ(ToolsMapperDecimal::roundPrice_twoAfterDot(decimal(c.value)), underscoresToNbsp(c.grouped))
            << c.value;
        EXPECT_EQ(ToolsMapperDecimal::roundPrice_optionalDot(decimal(c.value)), underscoresToNbsp(c.optional))
            << c.value;
    }
    // Despite the name nothing is rounded: 12.345 keeps its third place, and 12.50 just loses its
    // trailing zero.
    EXPECT_EQ(ToolsMapperDecimal::roundDouble(decimal("12.345")), decimal("12.345"));
    EXPECT_EQ(ToolsMapperDecimal::roundDouble(decimal("12.50")).toString(), "12.5");
}

TEST(ToolsMapperDecimalTest, DecimalPlacesShowCentsOnlyWhenTheyMatter) {
    // The value is judged after rounding to cents: 12.004 becomes 12.00 and needs no places,
    // 12.005 becomes 12.01 and needs two. So 0.995 gives 0, as it rounds to 1.00, while 0.994
    // gives 2.
    const struct {
        const char* value;
        int places;
    } cases[] = {{"12.004", 0},  {"12.005", 2},  {"12.5", 2},  {"12", 0},   {"0", 0},
                 {"-12.004", 0}, {"-12.005", 2}, {"0.995", 0}, {"0.994", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ToolsMapperDecimal::decimalPlaces(decimal(c.value)), c.places) << c.value;
}

TEST(ToolsMapperDecimalTest, RoundByRuleToWholeUnits) {
    // Down goes towards minus infinity and up towards plus infinity, not towards or away from
    // zero: -12.01 gives -13 and -12. Whole values stay as they are, and the smallest fraction is
    // enough for up to reach 1.
    const struct {
        const char* value;
        const char *none, *down, *up;
    } cases[] = {
        {"1999.99", "1999.99", "1999", "2000"},
        {"12.99", "12.99", "12", "13"},
        {"12.01", "12.01", "12", "13"},
        {"-12.01", "-12.01", "-13", "-12"},
        {"-12.99", "-12.99", "-13", "-12"},
        {"500", "500", "500", "500"},
        {"-7", "-7", "-7", "-7"},
        {"0.0000000000000000001", "0.0000000000000000001", "0", "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToolsMapperDecimal::roundByRule(decimal(c.value), RoundingRule::none), decimal(c.none))
            << c.value;
        EXPECT_EQ(ToolsMapperDecimal::roundByRule(decimal(c.value), RoundingRule::down), decimal(c.down))
            << c.value;
        EXPECT_EQ(ToolsMapperDecimal::roundByRule(decimal(c.value), RoundingRule::up), decimal(c.up))
            << c.value;
    }
}
