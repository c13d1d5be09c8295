/*
 * Implements exact decimals on GMP fractions. Text is read into an integer mantissa and a power of
 * ten, and written back by scaling the fraction until its denominator is gone. Rounding works the
 * same way: scale by 10^places, divide to a whole number, put the factor back underneath.
 * Fractions built from a separate numerator and denominator are canonicalized before they are
 * wrapped, because GMP's arithmetic and comparison, and the denominator tests here, rely on
 * reduced form.
 */
#include "support/tools/decimal.h"

#include <charconv>
#include <ostream>
#include <stdexcept>

namespace {

// Exponents beyond this would only come from broken or hostile input; honouring them would mean
// numbers with millions of digits.
constexpr long kMaxExponent = 9999;

mpz_class powerOfTen(unsigned long exponent) {
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, exponent);
    return result;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The sign is checked before the cast, which would turn a negative count into a huge exponent.
mpz_class scaleFactor(int places) {
    if (places < 0)
        throw std::invalid_argument("decimal places must not be negative");
    return powerOfTen(static_cast<unsigned long>(places));
}

} // namespace

// Reads sign, digits, fraction and exponent from left to right with one shared position; whatever
// is left over at the end makes the text invalid.
std::optional<Decimal> Decimal::parse(std::string_view text) {
    size_t pos = 0;
    // An optional sign; true for a minus.
    const auto readSign = [&] {
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            return text[pos++] == '-';
        return false;
    };
    // A run of digits, possibly empty; answers where it starts.
    const auto skipDigits = [&] {
        const size_t start = pos;
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
        return start;
    };

    const bool negative = readSign();
    const size_t intStart = skipDigits();
    std::string digits(text.substr(intStart, pos - intStart));

    size_t fractionLength = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const size_t fractionStart = skipDigits();
        fractionLength = pos - fractionStart;
        // The point is dropped and only its position kept: "12.50" gives digits "1250" and
        // fraction length 2.
        digits.append(text.substr(fractionStart, fractionLength));
    }
    // Refuses "", "-" and "."; "5." and ".5" pass, as one side of the point is enough.
    if (digits.empty())
        return std::nullopt;

    long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        const bool negativeExponent = readSign();
        const size_t exponentStart = skipDigits();
        if (pos == exponentStart)
            return std::nullopt;
        const auto [end, error] = std::from_chars(text.data() + exponentStart, text.data() + pos, exponent);
        // Tested before the sign is applied, so the limit holds in both directions. Digits too
        // many for a long are caught by the error code.
        if (error != std::errc() || exponent > kMaxExponent)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (pos != text.size())
        return std::nullopt;

    // The explicit base keeps leading zeros from marking the number as octal.
    mpz_class mantissa(digits, 10);
    if (negative)
        mantissa = -mantissa;
    // "12.50" has shift -2 and becomes 1250/100, reduced to 25/2. "1.5E-3" has shift -3 - 1 = -4
    // and becomes 15/10000, reduced to 3/2000.
    const long shift = exponent - static_cast<long>(fractionLength);
    if (shift >= 0)
        return Decimal(mpq_class(mantissa * powerOfTen(static_cast<unsigned long>(shift))));
    mpq_class value(mantissa, powerOfTen(static_cast<unsigned long>(-shift)));
    value.canonicalize();
    return Decimal(std::move(value));
}

Decimal Decimal::fromInt(std::int64_t value) {
    // Through text: `long` is 32 bits on Windows, so the GMP integer constructors cannot take it.
    return Decimal(mpq_class(mpz_class(std::to_string(value), 10)));
}

Decimal Decimal::fromInteger(const mpz_class& value) {
    return Decimal(mpq_class(value));
}

// Strips all factors 2 and 5 from the denominator; a remainder other than 1 means an endless
// expansion. Reducing comes first, since 3/6 would otherwise keep a 3 although it equals 0.5.
std::optional<Decimal> Decimal::fromFraction(const mpq_class& value) {
    mpq_class reduced(value);
    reduced.canonicalize();
    mpz_class rest = reduced.get_den();
    mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), mpz_class(2).get_mpz_t());
    mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), mpz_class(5).get_mpz_t());
    if (rest != 1)
        return std::nullopt;
    return Decimal(std::move(reduced));
}

std::string Decimal::toString() const {
    // The denominator is 2^a * 5^b; scaling by 10^max(a, b) makes the numerator the digit string.
    mpz_class rest = value_.get_den();
    const auto twos = mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), mpz_class(2).get_mpz_t());
    const auto fives = mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), mpz_class(5).get_mpz_t());
    const unsigned long scale = std::max(twos, fives);

    // The division is exact. For 1/8 the scale is 3 and 1 * 1000 / 8 gives "125"; for -7/20 it is
    // 2 and 7 * 100 / 20 gives "35". The sign is left out until the end so that zeros can be put
    // in front.
    mpz_class scaled = abs(value_.get_num()) * powerOfTen(scale) / value_.get_den();
    std::string digits = scaled.get_str(10);
    // Pads until one digit stands before the point: "35" at scale 2 becomes "035", then "0.35".
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), '0');
    if (scale > 0)
        digits.insert(digits.size() - scale, 1, '.');
    if (isNegative())
        digits.insert(0, 1, '-');
    return digits;
}

// Cuts toward zero: -1.29 to one place scales to -12.9, is cut to -12 and returns as -12/10, which
// is -1.2.
Decimal Decimal::truncate(int places) const {
    const mpz_class factor = scaleFactor(places);
    const mpq_class scaled = value_ * factor;
    mpz_class whole;
    mpz_tdiv_q(whole.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
    mpq_class result(whole, factor);
    result.canonicalize();
    return Decimal(std::move(result));
}

Decimal Decimal::floor() const {
    mpz_class whole;
    // Rounds toward minus infinity, so -1.5 gives -2, where truncate() gives -1.
    mpz_fdiv_q(whole.get_mpz_t(), value_.get_num_mpz_t(), value_.get_den_mpz_t());
    return Decimal(mpq_class(whole));
}

Decimal Decimal::ceil() const {
    mpz_class whole;
    // Rounds toward plus infinity, so -1.5 gives -1 and 1.2 gives 2.
    mpz_cdiv_q(whole.get_mpz_t(), value_.get_num_mpz_t(), value_.get_den_mpz_t());
    return Decimal(mpq_class(whole));
}

// Truncates first, then steps one unit away from zero when the part cut off is at least a half:
// 2.345 to two places scales to 234.5, is cut to 234, then raised to 235, giving 2.35.
Decimal Decimal::round(int places) const {
    const mpz_class factor = scaleFactor(places);
    const mpq_class scaled = value_ * factor;
    mpz_class whole;
    mpz_tdiv_q(whole.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
    const mpq_class remainder = abs(scaled - whole);
    if (remainder >= mpq_class(1, 2))
        whole += sgn(scaled);
    mpq_class result(whole, factor);
    result.canonicalize();
    return Decimal(std::move(result));
}

std::optional<std::int64_t> Decimal::toInt64Truncated() const {
    // Truncated text has no point, so from_chars can read all of it. 9223372036854775808, one
    // above the largest value, is reported as out of range and gives none.
    const std::string text = truncate().toString();
    std::int64_t result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return result;
}

std::ostream& operator<<(std::ostream& out, const Decimal& value) {
    return out << value.toString();
}
