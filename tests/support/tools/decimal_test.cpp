/*
 * Checks the exact decimal type: parsing, plain text output, arithmetic, conversion from
 * fractions, rounding and conversion to 64-bit integers. Most expectations compare the printed
 * text, so they also depend on toString giving the shortest plain form.
 */
#include "support/tools/decimal.h"

#include <gtest/gtest.h>

namespace {
// Bad text is reported as a failure and replaced with zero, so the test goes on without reading an
// empty optional.
Decimal d(std::string_view text) {
    auto value = Decimal::parse(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(Decimal());
}
} // namespace

TEST(DecimalTest, ParsesDecimalTextToItsShortestPlainForm) {
    // Signs, leading zeros, trailing zeros and exponents do not survive parsing unless they change
    // the value. Minus zero prints as "0", and -12.345e2 moves the point two places to give
    // "-1234.5".
    const struct {
        const char* text;
        const char* plain;
    } cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {"12.50", "12.5"},
        {"-0.5", "-0.5"},
        {"+3", "3"},
        {"007.100", "7.1"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1e+21", "1000000000000000000000"},
        {"1.5E-3", "0.0015"},
        {"-12.345e2", "-1234.5"},
        {"0.125", "0.125"},
        {"1e-7", "0.0000001"},
        {"12345678901234567.891", "12345678901234567.891"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d(c.text).toString(), c.plain) << c.text;
}

TEST(DecimalTest, RejectsTextThatIsNoDecimalNumber) {
    // Blanks are refused even at the ends, and so are digits outside ASCII. 1e99999 is well formed
    // but its exponent is too large to accept.
    for (const char* text : {"", "-", ".", "15,50", " 1", "1 ", "1 000", "abc", "1e", "1e+", "0x10", "1.2.3",
                             "nan", "inf", "--1", "1e99999", "١٢"})
        EXPECT_FALSE(Decimal::parse(text)) << text;
}

TEST(DecimalTest, ArithmeticIsExact) {
    EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
    EXPECT_EQ((d("0.1") * d("3")).toString(), "0.3");
    EXPECT_EQ((d("19.99") * d("3") - d("0.97")).toString(), "59");
    // The sum needs 19 digits to be exact, more than a double carries.
    EXPECT_EQ((d("99999999999999999.99") + d("0.01")).toString(), "100000000000000000");
    EXPECT_LT(d("-0.01"), Decimal());
    EXPECT_GT(d("12.5"), d("12.49999999999999999999"));
    EXPECT_EQ(Decimal::fromInt(INT64_MIN).toString(), "-9223372036854775808");
}

TEST(DecimalTest, FractionsConvertBackOnlyWithAFiniteExpansion) {
    // A fraction in lowest terms has a finite decimal form only if its denominator has no prime
    // factors but 2 and 5. 1/8 is 125/1000 and -7/20 is -35/100, while 3 and 6 contain the factor
    // 3 and give no value.
    EXPECT_EQ(Decimal::fromFraction(mpq_class(1, 8))->toString(), "0.125");
    EXPECT_EQ(Decimal::fromFraction(mpq_class(-7, 20))->toString(), "-0.35");
    EXPECT_FALSE(Decimal::fromFraction(mpq_class(1, 3)));
    EXPECT_FALSE(Decimal::fromFraction(mpq_class(1, 6)));
}

TEST(DecimalTest, TruncatesFloorsCeilsAndRounds) {
    // Rounding takes halves away from zero: 12.005 gives 12.01 and -12.005 gives -12.01.
    // Truncating drops digits towards zero, so -0.999 becomes "0" without a sign, while floor
    // gives -1.
    const struct {
        const char* value;
        const char *truncated, *floor, *ceil, *rounded2, *truncated2;
    } cases[] = {
        {"12.99", "12", "12", "13", "12.99", "12.99"}, {"-12.01", "-12", "-13", "-12", "-12.01", "-12.01"},
        {"12.005", "12", "12", "13", "12.01", "12"},   {"-12.005", "-12", "-13", "-12", "-12.01", "-12"},
        {"12.004", "12", "12", "13", "12", "12"},      {"7", "7", "7", "7", "7", "7"},
        {"-0.999", "0", "-1", "0", "-1", "-0.99"},     {"0.125", "0", "0", "1", "0.13", "0.12"},
    };
    for (const auto& c : cases) {
        const Decimal value = d(c.value);
        EXPECT_EQ(value.truncate().toString(), c.truncated) << c.value;
        EXPECT_EQ(value.floor().toString(), c.floor) << c.value;
        EXPECT_EQ(value.ceil().toString(), c.ceil) << c.value;
        EXPECT_EQ(value.round(2).toString(), c.rounded2) << c.value;
        EXPECT_EQ(value.truncate(2).toString(), c.truncated2) << c.value;
    }
}

TEST(DecimalTest, IntegerPartFitsInSixtyFourBitsOrIsNone) {
    EXPECT_EQ(d("120.7").toInt64Truncated(), 120);
    EXPECT_EQ(d("-3.5").toInt64Truncated(), -3);
    // The fraction is dropped before the range check, so a value just above INT64_MAX still fits.
    // One whole unit more, as two lines below, gives no value and does not wrap around.
    EXPECT_EQ(d("9223372036854775807.9").toInt64Truncated(), INT64_MAX);
    EXPECT_EQ(d("-9223372036854775808").toInt64Truncated(), INT64_MIN);
    EXPECT_FALSE(d("9223372036854775808").toInt64Truncated());
    EXPECT_FALSE(d("1e30").toInt64Truncated());
}
