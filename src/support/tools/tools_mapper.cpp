/*
 * Turns configuration texts into colours and numbers, and doubles into price texts. The price
 * functions form a chain: roundPrice_optionalDot calls roundPrice_twoAfterDot, which groups what
 * twoAfterDot has truncated and padded. Each step works on the text left by the one before, so the
 * order matters: grouping counts digits up to the dot, and zero decimals are dropped last.
 */
#include "support/tools/tools_mapper.h"

#include "support/tools/decimal.h"
#include "support/tools/format_error.h"
#include "support/tools/json_exact.h"

#include <charconv>

namespace {
constexpr QChar kNoBreakSpace(0x00A0);
}

QColor ToolsMapper::asColor(const QString& text) {
    // The length is taken with the '#' still in place, so 6 or 7 characters mean a colour without
    // alpha: "#FF8000" becomes "ffFF8000", alpha 255.
    QString hex = (text.size() == 6 || text.size() == 7) ? QStringLiteral("ff") : QString();
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    hex += hash < 0 ? text : QString(text).remove(hash, 1);

    // Checked digit by digit because toULongLong with base 16 would also take a "0x" prefix. An
    // empty text fails here, a number too large for 64 bits in the conversion below.
    bool ok = !hex.isEmpty();
    for (const QChar c : hex)
        ok = ok && (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')));
    const quint64 value = ok ? hex.toULongLong(&ok, 16) : 0;
    if (!ok)
        throw FormatError("not a hexadecimal colour: " + text.toStdString());
    return QColor::fromRgb(static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
                           static_cast<int>(value & 0xff), static_cast<int>((value >> 24) & 0xff));
}

std::optional<double> ToolsMapper::asDoubleNullable(const nlohmann::ordered_json& value) {
    if (value.is_null())
        return std::nullopt;
    if (JsonExact::isNumber(value))
        return JsonExact::toDouble(value);
    // A value such as true is read from its JSON text, "true", which fails to parse and gives
    // none.
    std::string text = value.is_string() ? value.get<std::string>() : JsonExact::dump(value);
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a leading minus but no plus.
    if (begin != end && *begin == '+')
        ++begin;
    double result = 0;
    const auto [stop, error] = std::from_chars(begin, end, result);
    // The whole text has to be used up: "12px" stops at the 'p' and gives none.
    if (error != std::errc() || stop != end || begin == end)
        return std::nullopt;
    return result;
}

QString ToolsMapper::twoAfterDot(double value) {
    // Work on the digits of the shortest text, so 0.29 stays 0.29 instead of 0.28999...
    const auto exact = Decimal::parse(JsonExact::doubleText(value));
    if (!exact)
        return QString::fromStdString(JsonExact::doubleText(value)); // nan, inf
    return padTwoDecimals(exact->truncate(2).toQString());
}

QString ToolsMapper::roundPrice_twoAfterDot(double value) {
    return groupThousands(twoAfterDot(value));
}

QString ToolsMapper::roundPrice_optionalDot(double value) {
    return dropZeroDecimals(roundPrice_twoAfterDot(value));
}

QString ToolsMapper::padTwoDecimals(const QString& plain) {
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return plain + QStringLiteral(".00");
    if (plain.size() - dot - 1 == 1)
        return plain + QLatin1Char('0');
    return plain;
}

QString ToolsMapper::groupThousands(const QString& padded) {
    const qsizetype dot = padded.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? padded : padded.left(dot);
    const QString decimals = dot < 0 ? QString() : padded.mid(dot);
    QString sign;
    // The sign must not count as a digit: "-123" would otherwise get a separator right after the
    // minus.
    if (whole.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        whole.remove(0, 1);
    }
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: in "1234" that is at i =
        // 1, before the '2'. The test on i keeps one from leading "123".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += kNoBreakSpace;
        grouped += whole[i];
    }
    return sign + grouped + decimals;
}

QString ToolsMapper::dropZeroDecimals(const QString& grouped) {
    const qsizetype dot = grouped.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return grouped;
    const QString decimals = grouped.mid(dot + 1);
    if (decimals == QStringLiteral("0") || decimals == QStringLiteral("00"))
        return grouped.left(dot);
    return grouped;
}
