#pragma once

#include "app/libs/zorvan_core/models/text_style.h"

#include <QColor>
#include <nlohmann/json.hpp>
#include <optional>

// JSON converters of the design documents.

// Colours: "#RRGGBB"/"RRGGBB" opaque, eight digits with their own alpha in front; written as
// "#aarrggbb". A value that is not a string, or not hexadecimal, is a DecodeError.
namespace ColorConverterNullable {
std::optional<QColor> fromJson(const nlohmann::ordered_json& value);
nlohmann::ordered_json toJson(const QColor& color);
} // namespace ColorConverterNullable

// Numbers that brands sometimes write as texts ("1 2.5"); text that is no number reads as none.
namespace DoubleNullableStringConverter {
std::optional<double> fromJson(const nlohmann::ordered_json& value);
nlohmann::ordered_json toJson(std::optional<double> value);
} // namespace DoubleNullableStringConverter

// Text styles: {"size", "letter_spacing" (per cent of the size), "height", "font_family",
// "weight", "width"}. "font_family" is required (a DecodeError otherwise); a file path keeps only
// its file name without the extension.
namespace TextStyleConverter {
TextStyle fromJson(const nlohmann::ordered_json& value);
nlohmann::ordered_json toJson(const TextStyle& style);
// The family name that a "font_family" value stands for.
QString familyName(const QString& fontFamily);
} // namespace TextStyleConverter
