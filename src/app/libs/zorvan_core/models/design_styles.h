#pragma once

#include "app/libs/zorvan_core/models/text_style.h"
#include "support/models/json_serializable_model.h"

#include <QColor>
#include <optional>
#include <string_view>
#include <vector>

// The brand's top-level overrides of the active preset: colours ("color_styles") and text styles
// ("font_styles"). Every entry is optional and written only when present.
class ColorStyles : public JsonSerializableModel {
public:
    static const std::vector<const char*>& keys();

    ColorStyles();
    std::optional<QColor> get(std::string_view key) const;
    void set(std::string_view key, std::optional<QColor> color);

    static ColorStyles fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("ColorStyles"); }

private:
    std::vector<std::optional<QColor>> values_;
};

class FontStyles : public JsonSerializableModel {
public:
    static const std::vector<const char*>& keys();

    FontStyles();
    std::optional<TextStyle> get(std::string_view key) const;
    void set(std::string_view key, std::optional<TextStyle> style);

    static FontStyles fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("FontStyles"); }

private:
    std::vector<std::optional<TextStyle>> values_;
};
