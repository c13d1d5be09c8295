#pragma once

#include "app/models/app_context.h"
#include "support/tools/decimal.h"

#include <QString>

// Price texts and rounding of exact amounts. Gaps inside numbers are no-break spaces (U+00A0), so
// a price never breaks across lines.
class ToolsMapperDecimal {
public:
    // The same value in its shortest exact form: 12.50 becomes 12.5, 12.345 stays 12.345.
    static Decimal roundDouble(const Decimal& value);
    // At least two decimals, all further decimals kept: "5.00", "12.50", "0.125".
    static QString twoAfterDot(const Decimal& value);
    // twoAfterDot with thousands grouped: "1 234 567.80".
    static QString roundPrice_twoAfterDot(const Decimal& value);
    // roundPrice_twoAfterDot without ".00": "1 234", "12.50".
    static QString roundPrice_optionalDot(const Decimal& value);
    // 2 when the value rounded to cents (halves away from zero) has a non-zero cent digit, else 0.
    static int decimalPlaces(const Decimal& value);
    // To whole units: `down` is the floor, `up` the ceiling, `none` leaves the value.
    static Decimal roundByRule(const Decimal& value, RoundingRule rule);
};
