#pragma once

#include <QColor>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Value mappers for configuration texts and the price texts of floating-point amounts (loyalty
// points). The exact-decimal price texts live in ToolsMapperDecimal and share the grouping here.
class ToolsMapper {
public:
    // "#RRGGBB" / "RRGGBB" give opaque colours, "#AARRGGBB" / "AARRGGBB" carry their own alpha; other
    // lengths are read as they are (a short "#RGB" gives a fully transparent colour). Throws
    // FormatError when the text is not hexadecimal.
    static QColor asColor(const QString& text);
    // Numbers as they are; null gives none; any other value is read from its text with every blank
    // removed ("1 000.5" gives 1000.5); text that is no number gives none. Never throws.
    static std::optional<double> asDoubleNullable(const nlohmann::ordered_json& value);

    // Truncated toward zero to two decimals, written with at least two decimals: 12.349 gives
    // "12.34", 5 gives "5.00".
    static QString twoAfterDot(double value);
    // With thousands grouped by no-break spaces: 1234.5 gives "1 234.50".
    static QString roundPrice_twoAfterDot(double value);
    // Like roundPrice_twoAfterDot without zero decimals: 150 gives "150".
    static QString roundPrice_optionalDot(double value);

    // Pads a plain decimal text to at least two decimals ("5" -> "5.00", "12.5" -> "12.50").
    static QString padTwoDecimals(const QString& plain);
    // Groups the whole part of a padded text by threes with U+00A0; a minus sign stays outside the
    // groups ("-1234.50" -> "-1 234.50").
    static QString groupThousands(const QString& padded);
    // Drops the decimals of a grouped text when they are all zeros.
    static QString dropZeroDecimals(const QString& grouped);
};
