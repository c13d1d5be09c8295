#pragma once

#include "app/libs/zorvan_core/models/design_presets.h"
#include "app/libs/zorvan_core/models/design_styles.h"
#include "support/models/json_serializable_model.h"

#include <QColor>
#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

enum class ColorTheme { light, dark };
enum class ProductImageShape { rectangle, square };

// The brand's design document: preset, colour theme, colours, text styles, image addresses and
// switches. Every field is optional. The fields the display uses are typed members; the ones it
// only carries are kept (checked and normalised) and written back in their place.
class DesignConfig : public JsonSerializableModel {
public:
    std::optional<QString> preset;
    std::optional<ColorTheme> colorTheme;
    std::optional<ColorStyles> colorStyles;
    std::optional<FontStyles> fontStyles;
    std::optional<DesignConfigBasicOptional> designConfigBasic;
    std::optional<DesignConfigClassicOptional> designConfigClassic;
    std::optional<DesignConfigModernOptional> designConfigModern;
    std::optional<nlohmann::ordered_json> caps;
    std::optional<QString> productImageShape;
    std::optional<QString> avatarPlaceholderFemale;
    std::optional<QString> avatarPlaceholderMale;
    std::optional<QString> avatarPlaceholderNeutral;
    std::optional<QString> backgroundDish;
    std::optional<QColor> bannerLabelTextColor;
    std::optional<double> buttonBorderRadius;
    std::optional<QColor> buttonPrimaryTextColor;
    std::optional<QColor> buttonSecondaryTextColor;
    std::optional<QString> dishPlaceholder;
    std::optional<QString> preloaderFile;
    std::optional<QColor> preloaderTone;
    std::optional<QColor> productListPriceTextColor;
    std::optional<QString> promotionBannerPlaceholder;
    std::optional<double> roundedCard;
    std::optional<QString> codeType;

    // Carried values by JSON key, as they will be written.
    std::map<std::string, nlohmann::ordered_json> carried;

    static DesignConfig fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QStringLiteral("DesignConfig"); }

    bool isBasic() const { return preset == QStringLiteral("basic"); }
    bool isClassic() const { return preset == QStringLiteral("classic"); }
    bool isModern() const { return preset == QStringLiteral("modern"); }
    // "caps" read as a truth value; true when it gives no answer.
    bool isDefaultUpperCase() const;
    ProductImageShape getProductImageShape() const;

    // The design with other preset blocks; every other field is kept.
    DesignConfig copyWithPresets(std::optional<DesignConfigBasicOptional> basic,
                                 std::optional<DesignConfigClassicOptional> classic,
                                 std::optional<DesignConfigModernOptional> modern) const;

    static std::optional<ColorTheme> colorThemeFromText(const QString& text);
    static QString colorThemeText(ColorTheme theme);
};
