/*
 * Turns exact amounts into price texts in layers: the plain text is padded to two decimals, then
 * grouped, then optionally stripped of zero decimals.
 */
#include "app/tools/tools_mapper_decimal.h"

#include "support/tools/tools_mapper.h"

Decimal ToolsMapperDecimal::roundDouble(const Decimal& value) {
    // Through the exact fraction: the value itself, already in shortest form.
    return *Decimal::fromFraction(value.toFraction() * 100 / 100);
}

QString ToolsMapperDecimal::twoAfterDot(const Decimal& value) {
    return ToolsMapper::padTwoDecimals(roundDouble(value).toQString());
}

QString ToolsMapperDecimal::roundPrice_twoAfterDot(const Decimal& value) {
    return ToolsMapper::groupThousands(twoAfterDot(value));
}

QString ToolsMapperDecimal::roundPrice_optionalDot(const Decimal& value) {
    return ToolsMapper::dropZeroDecimals(roundPrice_twoAfterDot(value));
}

// Can differ from twoAfterDot, which does not round: 4.999 gives 0 here, since it rounds to 5.00,
// yet its text stays "4.999".
int ToolsMapperDecimal::decimalPlaces(const Decimal& value) {
    return value.round(2).isInteger() ? 0 : 2;
}

// Below zero `down` moves away from zero: -1.5 becomes -2, while `up` gives -1.
Decimal ToolsMapperDecimal::roundByRule(const Decimal& value, RoundingRule rule) {
    switch (rule) {
    case RoundingRule::none:
        return value;
    case RoundingRule::down:
        return value.floor();
    case RoundingRule::up:
        return value.ceil();
    }
    return value;
}
