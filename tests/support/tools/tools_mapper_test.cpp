/*
 * Table-driven checks of ToolsMapper: hex text to QColor, JSON values to an optional double, and
 * doubles to price text. A loop feeds each row through the conversion and prints the input on a
 * mismatch. The price rows go through three formatters, so one row shows how they differ for the
 * same value.
 */
#include "support/tools/format_error.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_mapper.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {
// Test tables write the no-break space as "_".
QString nbsp(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('_'), QChar(0x00A0));
}
} // namespace

TEST(ToolsMapperTest, AsColorReadsHexWithOptionalAlpha) {
    // Six digits get alpha 0xff, and eight digits carry alpha first. "#ABC" is read as the plain
    // number 0xABC and not as a doubled short form, which gives alpha 0x00, red 0x00, green 0x0a
    // and blue 0xbc.
    const struct {
        const char* text;
        int a, r, g, b;
    } cases[] = {
        {"#1E88E5", 0xff, 0x1e, 0x88, 0xe5},
        {"1E88E5", 0xff, 0x1e, 0x88, 0xe5},
        {"#801E88E5", 0x80, 0x1e, 0x88, 0xe5},
        {"801e88e5", 0x80, 0x1e, 0x88, 0xe5},
        {"#00000000", 0, 0, 0, 0},
        {"#ABC", 0x00, 0x00, 0x0a, 0xbc},
        {"#FFFFFF", 0xff, 0xff, 0xff, 0xff},
    };
    for (const auto& c : cases) {
        const QColor color = ToolsMapper::asColor(QString::fromLatin1(c.text));
        EXPECT_EQ(color.alpha(), c.a) << c.text;
        EXPECT_EQ(color.red(), c.r) << c.text;
        EXPECT_EQ(color.green(), c.g) << c.text;
        EXPECT_EQ(color.blue(), c.b) << c.text;
    }
    // Besides missing digits and non-hex letters, a sign or a space is refused, even a trailing
    // one that a lenient number parser would skip.
    for (const char* text : {"", "#", "#GGGGGG", "red", "#12 456", "-12345", "#1E88E5 "})
        EXPECT_THROW(ToolsMapper::asColor(QString::fromLatin1(text)), FormatError) << text;
}

TEST(ToolsMapperTest, AsDoubleNullableIsTolerantAndNeverThrows) {
    // Numeric text may have spaces around it or between digit groups, so "1 000.5" gives 1000.5,
    // but a decimal comma gives no value, as do booleans and arrays.
    const struct {
        ordered_json json;
        std::optional<double> expected;
    } cases[] = {
        {3, 3.0},
        {12.5, 12.5},
        {JsonExact::rawNumber("0.1"), 0.1},
        {nullptr, std::nullopt},
        {"12.5", 12.5},
        {" 12.5 ", 12.5},
        {"1 000.5", 1000.5},
        {"-2e3", -2000.0},
        {"12,5", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {true, std::nullopt},
        {ordered_json::array({1}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolsMapper::asDoubleNullable(c.json), c.expected) << c.json.dump();
}

TEST(ToolsMapperTest, PriceTextsOfDoublesTruncateToCents) {
    // Digits past the cents are cut toward zero: 12.349 gives 12.34 and -12.349 gives -12.34. The
    // optional form also drops a zero fraction, so 1000 becomes 1_000 while 1234.5 keeps 1_234.50.
    const struct {
        double value;
        const char *twoAfterDot, *grouped, *optional;
    } cases[] = {
        {150.0, "150.00", "150.00", "150"},
        {12.345, "12.34", "12.34", "12.34"},
        {12.349, "12.34", "12.34", "12.34"},
        {0.29, "0.29", "0.29", "0.29"}, // the shortest text, not the binary 0.28999...
        {1234.5, "1234.50", "1_234.50", "1_234.50"},
        {1000, "1000.00", "1_000.00", "1_000"},
        {0.001, "0.00", "0.00", "0"},
        {-12.349, "-12.34", "-12.34", "-12.34"},
        {-1234.5, "-1234.50", "-1_234.50", "-1_234.50"},
        {-0.0, "0.00", "0.00", "0"},
        {1e21, "1000000000000000000000.00", "1_000_000_000_000_000_000_000.00",
         "1_000_000_000_000_000_000_000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToolsMapper::twoAfterDot(c.value), nbsp(c.twoAfterDot)) << c.value;
        EXPECT_EQ(ToolsMapper::roundPrice_twoAfterDot(c.value), nbsp(c.grouped)) << c.value;
        EXPECT_EQ(ToolsMapper::roundPrice_optionalDot(c.value), nbsp(c.optional)) << c.value;
    }
}
