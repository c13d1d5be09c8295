/*
 * Reads a loosely typed JSON value as a yes or no, testing its type first and then a fixed set of
 * accepted values.
 */
#include "app/libs/extensions/as_bool.h"

#include "support/tools/decimal.h"
#include "support/tools/json_exact.h"

#include <QString>

namespace ext {

std::optional<bool> asBool(const nlohmann::ordered_json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (JsonExact::isNumber(value)) {
        // Exact: a raw 1.0000000000000000001 is not one.
        const auto number = Decimal::parse(JsonExact::numberText(value));
        if (number == Decimal::fromInt(1))
            return true;
        if (number == Decimal())
            return false;
        // Other numbers are not treated as true: 2 or -1 gives none.
        return std::nullopt;
    }
    if (!value.is_string())
        return std::nullopt;
    // Only case is evened out; spaces are kept, so "YES" is true but " yes" gives none.
    const QString text = QString::fromStdString(value.get<std::string>()).toLower();
    for (const char* yes : {"true", "1", "yes", "on"}) {
        if (text == QLatin1String(yes))
            return true;
    }
    for (const char* no : {"false", "0", "no", "off"}) {
        if (text == QLatin1String(no))
            return false;
    }
    return std::nullopt;
}

} // namespace ext
