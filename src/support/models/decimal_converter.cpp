/*
 * Carries decimals through JSON as text, so no amount passes through a binary floating-point
 * number on the way.
 */
#include "support/models/decimal_converter.h"

#include "support/tools/format_error.h"
#include "support/tools/json_exact.h"

Decimal DecimalConverter::fromJson(const nlohmann::ordered_json& value) {
    if (value.is_null())
        return Decimal();
    // An integer dumps as digits with an optional minus, which parse() always accepts, so the
    // result can be dereferenced unchecked.
    if (value.is_number_integer())
        return *Decimal::parse(value.dump());
    const std::string text = value.is_string() ? value.get<std::string>()
                                               : (JsonExact::isNumber(value) ? JsonExact::numberText(value)
                                                                             : JsonExact::dump(value));
    // "12.50" is read as 12.5, while "12,5" ends in the FormatError below.
    if (auto decimal = Decimal::parse(text))
        return *decimal;
    throw FormatError("not a decimal number: " + text);
}

nlohmann::ordered_json DecimalConverter::toJson(const Decimal& value) {
    return value.toString();
}
