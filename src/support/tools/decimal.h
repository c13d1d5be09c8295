#pragma once

#include <QString>
#include <compare>
#include <cstdint>
#include <gmpxx.h>
#include <optional>
#include <string>
#include <string_view>

// Exact decimal number for money and quantities. Held as a reduced fraction whose denominator has
// no prime factors but 2 and 5, so every value has a finite decimal expansion and the arithmetic
// below never rounds.
class Decimal {
public:
    Decimal() = default;

    // Plain or scientific decimal text: optional sign, digits with an optional fraction, optional
    // exponent ("12.50", "-0.5", ".5", "1e+21", "1.5E-3"). No blanks, no decimal comma.
    static std::optional<Decimal> parse(std::string_view text);
    static Decimal fromInt(std::int64_t value);
    static Decimal fromInteger(const mpz_class& value);
    // None when the fraction has no finite decimal expansion (such as 1/3).
    static std::optional<Decimal> fromFraction(const mpq_class& value);

    const mpq_class& toFraction() const { return value_; }

    // Shortest exact plain notation, never an exponent: "12.5", "3", "-0.35", "0.125".
    std::string toString() const;
    QString toQString() const { return QString::fromStdString(toString()); }

    bool isZero() const { return sgn(value_) == 0; }
    bool isNegative() const { return sgn(value_) < 0; }
    bool isInteger() const { return value_.get_den() == 1; }

    // Toward zero, keeping `places` (>= 0) decimals.
    Decimal truncate(int places = 0) const;
    // To whole units.
    Decimal floor() const;
    Decimal ceil() const;
    // To `places` (>= 0) decimals, halves away from zero.
    Decimal round(int places) const;
    // The integer part; none when it does not fit in 64 bits.
    std::optional<std::int64_t> toInt64Truncated() const;

    Decimal operator-() const { return Decimal(-value_); }
    friend Decimal operator+(const Decimal& a, const Decimal& b) { return Decimal(a.value_ + b.value_); }
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return Decimal(a.value_ - b.value_); }
    friend Decimal operator*(const Decimal& a, const Decimal& b) { return Decimal(a.value_ * b.value_); }
    Decimal& operator+=(const Decimal& other) {
        value_ += other.value_;
        return *this;
    }
    Decimal& operator-=(const Decimal& other) {
        value_ -= other.value_;
        return *this;
    }

    friend bool operator==(const Decimal& a, const Decimal& b) { return cmp(a.value_, b.value_) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        return cmp(a.value_, b.value_) <=> 0;
    }

private:
    explicit Decimal(mpq_class value)
        : value_(std::move(value)) {}

    mpq_class value_;
};

// Readable failure output in tests and logs.
std::ostream& operator<<(std::ostream& out, const Decimal& value);
