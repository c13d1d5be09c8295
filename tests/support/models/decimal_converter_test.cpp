/*
 * Checks the conversion between JSON values and Decimal in both directions. Numbers, numeric text
 * and null can be read without losing digits, other values raise FormatError, and writing gives
 * plain text.
 */
#include "support/models/decimal_converter.h"
#include "support/tools/format_error.h"
#include "support/tools/json_exact.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

TEST(DecimalConverterTest, ReadsEveryJsonFormExactly) {
    // Null counts as zero. The raw number has 20 digits, more than a double can hold, so it must
    // not pass through one on the way.
    const struct {
        ordered_json json;
        const char* expected;
    } cases[] = {
        {nullptr, "0"},
        {15, "15"},
        {-4, "-4"},
        {ordered_json(18446744073709551615ULL), "18446744073709551615"},
        {15.5, "15.5"},
        {0.1, "0.1"}, // a double goes through its shortest text, not its binary value
        {1e21, "1000000000000000000000"},
        {"15.50", "15.5"},
        {"-0.35", "-0.35"},
        {JsonExact::rawNumber("12345678901234567.891"), "12345678901234567.891"},
        {JsonExact::parse("0.1"), "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalConverter::fromJson(c.json).toString(), c.expected) << c.json.dump();
    EXPECT_EQ(DecimalConverter::fromJson(JsonExact::parse("0.1")).toFraction(), mpq_class(1, 10));
}

TEST(DecimalConverterTest, TextThatIsNoDecimalIsAFormatError) {
    // Empty text is an error although null reads as zero. True is refused too and not taken as 1.
    for (const ordered_json& json : {ordered_json("15,50"), ordered_json(""), ordered_json("12 руб"),
                                     ordered_json(true), ordered_json::array({1}), ordered_json::object()})
        EXPECT_THROW(DecimalConverter::fromJson(json), FormatError) << json.dump();
}

TEST(DecimalConverterTest, WritesPlainText) {
    // The result is a JSON string, not a number, with trailing zeros and exponents gone: 12.50
    // gives "12.5" and 1e-3 gives "0.001".
    EXPECT_EQ(DecimalConverter::toJson(*Decimal::parse("12.50")), ordered_json("12.5"));
    EXPECT_EQ(DecimalConverter::toJson(*Decimal::parse("3")), ordered_json("3"));
    EXPECT_EQ(DecimalConverter::toJson(*Decimal::parse("1e-3")), ordered_json("0.001"));
}
