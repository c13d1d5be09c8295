#pragma once

#include "app/libs/zorvan_core/models/design_styles.h"
#include "app/libs/zorvan_core/models/text_style.h"
#include "support/models/json_serializable_model.h"

#include <QColor>
#include <QRgb>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

// The three design presets. Each has an optional block that mirrors its JSON (every colour and
// style may be absent) and a resolved preset in which every value is set, built from a block over
// built-in defaults. The member names of the resolved presets keep the hexadecimal of their
// defaults even where a brand or a palette puts another colour there.

struct DesignConfigBasic;
struct DesignConfigClassic;
struct DesignConfigModern;

// What distinguishes one preset from another: its keys, defaults and palettes.
template <class ResolvedT> struct PresetSpec {
    using Resolved = ResolvedT;
    struct StyleField {
        const char* key;
        TextStyle Resolved::*member;
        TextStyle defaultStyle;
    };
    struct ColorField {
        const char* key;
        QColor Resolved::*member;
        QRgb defaultColor;
        QRgb light;
        QRgb dark;
    };
    static const char* blockName();
    static const std::vector<StyleField>& styles();
    static const std::vector<ColorField>& colors();
};

template <class Spec> class PresetOptional : public JsonSerializableModel {
public:
    PresetOptional();

    // Every style and colour from the preset's light or dark palette; no "languages".
    static PresetOptional light();
    static PresetOptional dark();

    static PresetOptional fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const override;
    QString className() const override { return QString::fromLatin1(Spec::blockName()); }

    // The block with the entries of the overrides written over it; keys the block does not have
    // are dropped.
    PresetOptional copyWithFontStyle(const std::optional<FontStyles>& styles) const;
    PresetOptional copyWithColorStyle(const std::optional<ColorStyles>& styles) const;

    std::optional<TextStyle> style(std::string_view key) const;
    std::optional<QColor> color(std::string_view key) const;
    void setStyle(std::string_view key, std::optional<TextStyle> style);
    void setColor(std::string_view key, std::optional<QColor> color);

    // Language code to {block key to text style or null}, normalised; absent when not given.
    std::optional<nlohmann::ordered_json> languages;

private:
    std::vector<std::optional<TextStyle>> styles_;
    std::vector<std::optional<QColor>> colors_;
};

using BasicPresetSpec = PresetSpec<DesignConfigBasic>;
using ClassicPresetSpec = PresetSpec<DesignConfigClassic>;
using ModernPresetSpec = PresetSpec<DesignConfigModern>;
using DesignConfigBasicOptional = PresetOptional<BasicPresetSpec>;
using DesignConfigClassicOptional = PresetOptional<ClassicPresetSpec>;
using DesignConfigModernOptional = PresetOptional<ModernPresetSpec>;

// The preset tables live in the source file.
template <> const char* BasicPresetSpec::blockName();
template <> const std::vector<BasicPresetSpec::StyleField>& BasicPresetSpec::styles();
template <> const std::vector<BasicPresetSpec::ColorField>& BasicPresetSpec::colors();
template <> const char* ClassicPresetSpec::blockName();
template <> const std::vector<ClassicPresetSpec::StyleField>& ClassicPresetSpec::styles();
template <> const std::vector<ClassicPresetSpec::ColorField>& ClassicPresetSpec::colors();
template <> const char* ModernPresetSpec::blockName();
template <> const std::vector<ModernPresetSpec::StyleField>& ModernPresetSpec::styles();
template <> const std::vector<ModernPresetSpec::ColorField>& ModernPresetSpec::colors();

extern template class PresetOptional<BasicPresetSpec>;
extern template class PresetOptional<ClassicPresetSpec>;
extern template class PresetOptional<ModernPresetSpec>;

struct DesignConfigBasic {
    TextStyle styleSmall12, styleSmall14, styleGSmall2, styleMedium20, styleName40, styleBasic60, styleBig100;
    QColor colorPlainFFFFFF, colorPlain000000, colorBasicF8F8F8, colorBasicD8D8D8, color101010,
        colorDark606060, colorSuperDark383838, colorLight202020, colorGeneralFF1E1E, colorGeneral008D42,
        colorSecondaryFEC001, colorSecondaryFE9901, colorGreen43AF00, colorErrorFF1E1E, colorSuccess42AF00,
        colorHint, colorProcess;
    nlohmann::ordered_json languages = nlohmann::ordered_json::object();

    DesignConfigBasic(); // the built-in defaults
    static DesignConfigBasic fromOptional(const DesignConfigBasicOptional& block,
                                          const DesignConfigBasic& fallback);
    // The block that holds every value of this preset.
    DesignConfigBasicOptional toOptional() const;
    nlohmann::ordered_json toJson() const { return toOptional().toJson(); }
};

struct DesignConfigClassic {
    TextStyle styleSmall12, styleSmall14, styleMedium20, styleName50, styleBasic60, styleBig110, styleTitle70;
    QColor colorBasicF8F8F8, colorBasicD8D8D8, colorBasic080808, colorDark808080, colorDark686868,
        colorSuperDark303030, colorPlain000000, colorGeneralD1B155, colorSecondary625225, colorTertiaryF4B500,
        colorHintFFF1DC, colorErrorD15555, colorSuccess51CF5E, colorProcess;
    nlohmann::ordered_json languages = nlohmann::ordered_json::object();

    DesignConfigClassic();
    static DesignConfigClassic fromOptional(const DesignConfigClassicOptional& block,
                                            const DesignConfigClassic& fallback);
    DesignConfigClassicOptional toOptional() const;
    nlohmann::ordered_json toJson() const { return toOptional().toJson(); }
};

struct DesignConfigModern {
    TextStyle styleSmall12, styleSmall14, styleMedium20, styleName42, styleBasic60, styleBig100;
    QColor colorBasicF0F0F0, colorBasicD0D0D0, colorBasic202020, colorPlain000000, colorGeneralFF6060,
        colorSecondaryFFDC60, colorTertiaryFFEEB1, colorDark583030, colorGreen00740C, colorError7F0000,
        colorSuccess027F00, colorProcess, colorHint;
    nlohmann::ordered_json languages = nlohmann::ordered_json::object();

    DesignConfigModern();
    static DesignConfigModern fromOptional(const DesignConfigModernOptional& block,
                                           const DesignConfigModern& fallback);
    DesignConfigModernOptional toOptional() const;
    nlohmann::ordered_json toJson() const { return toOptional().toJson(); }
};
