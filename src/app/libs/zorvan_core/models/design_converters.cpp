/*
 * Converts colours, numbers and text styles between the design JSON and the types the display
 * works with. Text styles read their numbers through the number converter, and their letter
 * spacing changes unit on the way: per cent of the size in the document, pixels in TextStyle.
 */
#include "app/libs/zorvan_core/models/design_converters.h"

#include "support/tools/json_reader.h"
#include "support/tools/tools_mapper.h"

#include <cmath>

using Json = nlohmann::ordered_json;

namespace ColorConverterNullable {
std::optional<QColor> fromJson(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw DecodeError({}, "expected a colour as a text, got " + std::string(value.type_name()));
    // Converting inside decodeAt makes a text that asColor refuses surface as a DecodeError, like
    // the type check above.
    return JsonReader::decodeAt({}, value, [](const Json& text) {
        return ToolsMapper::asColor(QString::fromStdString(text.get<std::string>()));
    });
}

Json toJson(const QColor& color) {
    // rgba() has the alpha in its top byte, and padding to eight digits keeps leading zeros: a
    // fully transparent red gives "#00ff0000".
    return QStringLiteral("#%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toStdString();
}
} // namespace ColorConverterNullable

namespace DoubleNullableStringConverter {
std::optional<double> fromJson(const Json& value) {
    return ToolsMapper::asDoubleNullable(value);
}

Json toJson(std::optional<double> value) {
    return value ? Json(*value) : Json(nullptr);
}
} // namespace DoubleNullableStringConverter

namespace TextStyleConverter {
namespace {
std::optional<double> number(const JsonReader& in, const char* key) {
    return in.decode(key, DoubleNullableStringConverter::fromJson);
}

// Per cent of the size back from pixels; rounded so that a document read and written again keeps
// the digits it had.
double percentOf(double spacing, double size) {
    // The caller must rule out a size of 0. A spacing of 0.32 at size 16 gives 2.
    return std::round(spacing / size * 100 * 1e9) / 1e9;
}
} // namespace

QString familyName(const QString& fontFamily) {
    QString family = fontFamily;
    if (const qsizetype slash = family.lastIndexOf(QLatin1Char('/')); slash >= 0)
        family = family.mid(slash + 1);
    if (const qsizetype dot = family.indexOf(QLatin1Char('.')); dot >= 0)
        family = family.left(dot);
    return family;
}

TextStyle fromJson(const Json& value) {
    const JsonReader in(value);
    const auto size = number(in, "size");
    const auto letterSpacing = number(in, "letter_spacing");
    const auto width = number(in, "width");
    const auto weight = number(in, "weight");
    const auto height = number(in, "height");
    const QString family = in.text("font_family");

    TextStyle style;
    style.size = size;
    // Size 20 with a spacing of 2 gives 0.4 pixels. Without a size the percentage has no base, and
    // the spacing stays empty.
    if (size && letterSpacing)
        style.letterSpacing = *size * *letterSpacing / 100;
    style.height = height;
    style.fontFamily = familyName(family);
    style.wght = weight;
    style.wdth = width;
    return style;
}

Json toJson(const TextStyle& style) {
    Json json = Json::object();
    json["size"] = DoubleNullableStringConverter::toJson(style.size);
    json["height"] = DoubleNullableStringConverter::toJson(style.height);
    json["font_family"] = style.fontFamily.toStdString();
    json["letter_spacing"] = (style.letterSpacing && style.size && *style.size != 0)
                                 ? Json(percentOf(*style.letterSpacing, *style.size))
                                 : Json(nullptr);
    // Weight and width are left out when absent, unlike the numbers above, which are written as
    // null.
    if (style.wght)
        json["weight"] = *style.wght;
    if (style.wdth)
        json["width"] = *style.wdth;
    return json;
}
} // namespace TextStyleConverter
