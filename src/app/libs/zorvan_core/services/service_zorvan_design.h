#pragma once

#include "app/libs/zorvan_core/models/design_config.h"
#include "app/libs/zorvan_core/models/design_presets.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

enum class DesignPreset { basic, classic, modern };

// The design in force: the brand's design layers merged by priority, Russian replacements applied,
// the colour theme's palette under each preset and the brand's top-level colours and fonts over
// the active one. The resolved presets are kept ready so that views pick values without JSON work.
class ServiceZorvanDesign {
public:
    // Set on the debug screen: stores "ServiceZorvanDebug.keyUseDefaultConfig".
    static inline const QString keyUseDefaultConfig =
        QStringLiteral("ServiceZorvanDebug.keyUseDefaultConfig");

    ServiceZorvanDesign();

    // "preset" "basic" and three empty preset blocks; nothing else.
    static const DesignConfig& defaultDesignConfig();

    const DesignConfig& designConfig() const { return designConfig_; }

    // Rebuilds the design from the build configuration in force; posts no event. On failure the
    // previous design stays and the error reaches the caller.
    void onBuildConfigUpdate();
    DesignConfig createDesignConfig(const std::optional<DesignConfig>& brandDesign) const;
    DesignConfig applyColorTheme(const DesignConfig& design) const;
    // First-wins merge of top-level keys; nested objects are not merged.
    static nlohmann::ordered_json _mergeMaps(const std::vector<nlohmann::ordered_json>& layers);

    // Forced by the debug screen (nothing clears the forced value but the process end or an absent
    // value); each rebuilds and posts
    // EventDesignUpdate.
    void setDesignConfigType(const std::optional<QString>& preset);
    void setDesignConfigColor(const std::optional<QString>& colorTheme);
    const std::optional<QString>& preset() const { return preset_; }
    const std::optional<QString>& colorTheme() const { return colorTheme_; }

    // The preset the switches choose: classic, modern, or basic for anything else.
    DesignPreset activePreset() const { return active_; }
    const DesignConfigBasic& basic() const { return basic_; }
    const DesignConfigClassic& classic() const { return classic_; }
    const DesignConfigModern& modern() const { return modern_; }
    // The colour the active preset keeps under a key of its block ("general", "secondary_v2");
    // absent when its block has no such key.
    std::optional<QColor> presetColor(std::string_view key) const;
    bool isDefaultUpperCase() const { return defaultUpperCase_; }
    // Whether the brand's documents set the colour under this key: a key of the active preset's
    // block or of "color_styles" ("general"), or a top-level colour ("banner_label_text_color").
    // Such a colour is the brand's to choose and views keep it as it is.
    bool isBrandColor(std::string_view key) const;
    // Logs, once per key for the process, that a brand colour leaves a text below the contrast it
    // needs on its ground: the brand owns its palette, so the colour stays.
    void warnBrandContrast(std::string_view key, double ratio);

private:
    void setDesign(DesignConfig design);
    bool useDefaultConfig() const;

    DesignConfig designConfig_;
    std::optional<QString> preset_;
    std::optional<QString> colorTheme_;

    DesignPreset active_ = DesignPreset::basic;
    DesignConfigBasic basic_;
    DesignConfigClassic classic_;
    DesignConfigModern modern_;
    bool defaultUpperCase_ = true;
    std::set<std::string> brandColorKeys_;
    std::set<std::string> warnedKeys_;
};
