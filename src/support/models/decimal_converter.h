#pragma once

#include "support/tools/decimal.h"

#include <nlohmann/json.hpp>

// Between JSON values and exact decimals, for the prices, amounts and quantities of the records.
class DecimalConverter {
public:
    // Null gives 0; an integer gives itself; any other value is read from its text form, which for
    // a number parsed by JsonExact is the exact text it was written with. Throws FormatError when
    // that text is no decimal number (a decimal comma, letters, a boolean, a list).
    static Decimal fromJson(const nlohmann::ordered_json& value);
    // A JSON string in plain decimal notation ("12.5", "3").
    static nlohmann::ordered_json toJson(const Decimal& value);
};
