#include "app/libs/zorvan_core/models/design_converters.h"

#include "app/libs/zorvan_core/models/json_read.h"
#include "support/tools/tools_mapper.h"

#include <cmath>

using Json = nlohmann::ordered_json;

namespace ColorConverterNullable {
std::optional<QColor> fromJson(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw JsonTypeError("a colour must be a string, got " + std::string(value.type_name()));
    try {
        return ToolsMapper::asColor(QString::fromStdString(value.get<std::string>()));
    } catch (const std::exception& error) {
        throw JsonTypeError(error.what());
    }
}

Json toJson(const QColor& color) {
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
std::optional<double> number(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : DoubleNullableStringConverter::fromJson(*it);
}

// Per cent of the size back from pixels; rounded so that a document read and written again keeps
// the digits it had.
double percentOf(double spacing, double size) {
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
    JsonRead::requireObject(value, QStringLiteral("text style"));
    const auto size = number(value, "size");
    const auto letterSpacing = number(value, "letter_spacing");
    const auto width = number(value, "width");
    const auto weight = number(value, "weight");
    const auto height = number(value, "height");
    const auto family = value.find("font_family");
    if (family == value.end() || !family->is_string())
        throw JsonTypeError("a text style needs \"font_family\" as a string");

    TextStyle style;
    style.size = size;
    if (size && letterSpacing)
        style.letterSpacing = *size * *letterSpacing / 100;
    style.height = height;
    style.fontFamily = familyName(QString::fromStdString(family->get<std::string>()));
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
    if (style.wght)
        json["weight"] = *style.wght;
    if (style.wdth)
        json["width"] = *style.wdth;
    return json;
}
} // namespace TextStyleConverter

namespace TextStyleConverterNullable {
std::optional<TextStyle> fromJson(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    return TextStyleConverter::fromJson(value);
}
} // namespace TextStyleConverterNullable
