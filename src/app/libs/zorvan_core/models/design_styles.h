#pragma once

#include "app/libs/zorvan_core/models/design_converters.h"
#include "app/libs/zorvan_core/models/text_style.h"
#include "support/models/json_serializable_model.h"

#include <QColor>
#include <optional>
#include <string_view>
#include <vector>

// The brand's top-level overrides of the active preset: colours ("color_styles") and text styles
// ("font_styles"). Every entry is optional and written only when present. Both are the same table
// of entries under the keys Derived::keys(), read and written one value at a time by Read and Write.
template <class Derived, class Value, auto Read, auto Write>
class KeyedStyles : public JsonSerializableModel {
public:
    KeyedStyles();
    std::optional<Value> get(std::string_view key) const;
    void set(std::string_view key, std::optional<Value> value);

    static Derived fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;

private:
    std::vector<std::optional<Value>> values_;
};

class ColorStyles : public KeyedStyles<ColorStyles, QColor, ColorConverterNullable::fromJson,
                                       ColorConverterNullable::toJson> {
public:
    static const std::vector<const char*>& keys();
    QString className() const override { return QStringLiteral("ColorStyles"); }
};

class FontStyles
    : public KeyedStyles<FontStyles, TextStyle, TextStyleConverter::fromJson, TextStyleConverter::toJson> {
public:
    static const std::vector<const char*>& keys();
    QString className() const override { return QStringLiteral("FontStyles"); }
};
