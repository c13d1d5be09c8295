/*
 * Builds the design in force from layered JSON documents and keeps it ready as typed presets. A
 * rebuild merges the layers so that the first one to set a key wins, applies the Russian
 * overrides, fills in colours from the theme's palette and then works the font and colour styles
 * into the active preset. The result goes through setDesign(), which refreshes the values derived
 * from it, and only then are the brand's own colour keys collected. Choices made on screen are the
 * top layer and start the same rebuild, followed by an event for the views.
 */
#include "app/libs/zorvan_core/services/service_zorvan_design.h"

#include "app/libs/zorvan_core/models/event_design_update.h"
#include "app/libs/zorvan_core/services/service_zorvan_base_url.h"
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/json_reader.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

using Json = nlohmann::ordered_json;

namespace {
// The order matters: onBuildConfigUpdate() picks from it by index, 0 for basic, 1 for classic and
// 2 for modern.
const char* const kPresetKeys[] = {"design_config_basic", "design_config_classic", "design_config_modern"};

QString text(const Json& json) {
    return QString::fromStdString(json.dump());
}

// Design documents carry keys of other services (maps, analytics): never in clear in a log line.
QString maskedText(const Json& json) {
    return ServiceZorvanBuildConfig::maskCredentials(text(json));
}

Json deepCopy(const Json& json) {
    return Json::parse(json.dump());
}

// An absent block becomes an empty object, which adds nothing to a merge.
template <class Block> Json blockJson(const std::optional<Block>& block) {
    return block ? block->toJson() : Json::object();
}
} // namespace

ServiceZorvanDesign::ServiceZorvanDesign() {
    // Gives the typed presets usable values from the start, without needing another service or a
    // loaded document.
    setDesign(defaultDesignConfig());
}

const DesignConfig& ServiceZorvanDesign::defaultDesignConfig() {
    // Built once, on first use, and shared from then on. The preset blocks are present but empty,
    // so colours come from the theme palettes and the presets' own defaults.
    static const DesignConfig config = [] {
        DesignConfig design;
        design.preset = QStringLiteral("basic");
        design.designConfigBasic = DesignConfigBasicOptional();
        design.designConfigClassic = DesignConfigClassicOptional();
        design.designConfigModern = DesignConfigModernOptional();
        return design;
    }();
    return config;
}

void ServiceZorvanDesign::onBuildConfigUpdate() {
    logI("вызван");
    const Localization localization = di<ServiceZorvanBaseUrl>()->getLocalization();
    std::optional<DesignConfig> brandLayer;
    // A brand's own design counts only when the choice is unambiguous: with one brand its document
    // becomes a layer, with none or with two it is left out.
    if (localization.brands.size() == 1)
        brandLayer = localization.brands.first().designConfig;
    // If building throws, setDesign() is not reached and the previous design and its brand colour
    // keys both stay in force.
    setDesign(createDesignConfig(brandLayer));
    logI("результат " + maskedText(designConfig_.toJson()));
    // The active preset's colour keys that the brand's documents set (the defaults set none).
    brandColorKeys_.clear();
    // With the standard design switched on the set stays empty, because no brand document takes
    // part in the design.
    if (!useDefaultConfig()) {
        // Relies on setDesign() having just updated active_; reading it earlier would give the
        // previous design's preset.
        const char* presetKey = kPresetKeys[active_ == DesignPreset::classic  ? 1
                                            : active_ == DesignPreset::modern ? 2
                                                                              : 0];
        auto buildConfig = di<ServiceZorvanBuildConfig>();
        // The same order as in createDesignConfig(), so the block examined is the one that won
        // there. The forced layer is left out because it holds only the theme and the preset name,
        // and the defaults because they would not be the brand's.
        const std::vector<Json> layers = {
            brandLayer ? brandLayer->toJson() : Json::object(), localization.designConfig.toJson(),
            buildConfig->hasBuildConfig() ? buildConfig->getBuildConfig().generalConfig.designConfig.toJson()
                                          : Json::object()};
        const Json merged = _mergeMaps(layers);
        // A colour may come from the preset's block or from the shared colour styles, so both are
        // searched. Only text values count; the "languages" entry holds overrides and is not a
        // colour.
        for (const char* source : {presetKey, "color_styles"})
            if (const auto block = merged.find(source); block != merged.end() && block->is_object())
                for (const auto& [key, value] : block->items())
                    if (key != "languages" && value.is_string())
                        brandColorKeys_.insert(key);
    }
}

DesignConfig ServiceZorvanDesign::createDesignConfig(const std::optional<DesignConfig>& brandDesign) const {
    logI("вызван");
    // Each source is turned into JSON so that all of them can be merged by key, whether or not a
    // server or packaged document has been applied yet.
    const Json defaults = defaultDesignConfig().toJson();
    auto buildConfig = di<ServiceZorvanBuildConfig>();
    const Json general = buildConfig->hasBuildConfig()
                             ? buildConfig->getBuildConfig().generalConfig.designConfig.toJson()
                             : Json::object();
    const Json localization = di<ServiceZorvanBaseUrl>()->getLocalization().designConfig.toJson();
    const Json brand = brandDesign ? brandDesign->toJson() : Json::object();
    Json forced = Json::object();
    // The forced layer gets a key only for a choice that was made, so an unset choice leaves the
    // documents' value visible.
    if (colorTheme_)
        forced["color_theme"] = colorTheme_->toStdString();
    if (preset_)
        forced["preset"] = preset_->toStdString();

    // Earlier layers win. If the screen forces "modern" while the brand says "classic" and the
    // defaults say "basic", the result is "modern"; without the forced value it is "classic". The
    // standard design drops the three document layers but still obeys the forced choices.
    const std::vector<Json> layers = useDefaultConfig()
                                         ? std::vector<Json>{forced, defaults}
                                         : std::vector<Json>{forced, brand, localization, general, defaults};
    Json merged = deepCopy(_mergeMaps(layers));

    logI("languageCode[ru]");
    for (const char* presetKey : kPresetKeys) {
        // Indexing adds a null entry when the preset is missing. It stays null, since replacements
        // are taken only from a block that is an object.
        Json& block = merged[presetKey];
        // Holds a copy rather than a reference into the block: ordered_json keeps its members in a
        // vector, so adding a key to the block below may move "languages" in memory during the
        // loop.
        Json replacements = Json::object();
        if (block.is_object()) {
            const auto languages = block.find("languages");
            if (languages != block.end() && languages->is_object()) {
                const auto ru = languages->find("ru");
                if (ru != languages->end() && !ru->is_null())
                    replacements = *ru;
            } else if (languages != block.end() && !languages->is_null()) {
                // A missing or null "languages" simply means no overrides; any other value that is
                // not an object is a malformed document and stops the rebuild.
                throw DecodeError(std::string(presetKey) + ".languages", "expected an object");
            }
        }
        (void)JsonReader(replacements, std::string(presetKey) + ".languages.ru"); // an object
        logI("overrides[" + text(replacements) + "]");
        for (const auto& [key, replacement] : replacements.items()) {
            const auto current = block.is_object() ? block.find(key) : block.end();
            // Taken as text before the assignment below, which may add a key and so invalidate the
            // iterator.
            const QString before =
                (block.is_object() && current != block.end()) ? text(*current) : QStringLiteral("null");
            logI("Замена key[" + QString::fromStdString(key) + "]     [" + before + "] -> [" +
                 text(replacement) + "]");
            // The override beats whichever layer supplied the key, and a key the block did not
            // have is added.
            block[key] = replacement;
        }
    }

    // The theme goes first, so the styles below are applied to a preset that already has its
    // palette colours.
    DesignConfig design = applyColorTheme(DesignConfig::fromJson(deepCopy(merged)));

    auto basic = design.designConfigBasic;
    auto classic = design.designConfigClassic;
    auto modern = design.designConfigModern;
    // Only the active preset receives the font and colour styles; the other two keep what the
    // theme step gave them.
    if (design.isBasic() && basic)
        basic = basic->copyWithFontStyle(design.fontStyles).copyWithColorStyle(design.colorStyles);
    else if (design.isClassic() && classic)
        classic = classic->copyWithFontStyle(design.fontStyles).copyWithColorStyle(design.colorStyles);
    else if (design.isModern() && modern)
        modern = modern->copyWithFontStyle(design.fontStyles).copyWithColorStyle(design.colorStyles);

    DesignConfig result = design.copyWithPresets(basic, classic, modern);
    logI("результат " + maskedText(result.toJson()));
    return result;
}

// Completes all three presets, not just the active one. Each value is taken from the preset's own
// block, then from the palette of the theme, then from the preset's built-in defaults. A light
// theme gives three light palettes and a dark one three dark; with neither, classic is dark while
// basic and modern are light.
DesignConfig ServiceZorvanDesign::applyColorTheme(const DesignConfig& design) const {
    const auto theme = design.colorTheme;
    const bool basicDark = theme == ColorTheme::dark;
    const bool classicDark = theme != ColorTheme::light; // classic is dark unless told otherwise
    const bool modernDark = theme == ColorTheme::dark;

    const auto basicPalette =
        basicDark ? DesignConfigBasicOptional::dark() : DesignConfigBasicOptional::light();
    const auto classicPalette =
        classicDark ? DesignConfigClassicOptional::dark() : DesignConfigClassicOptional::light();
    const auto modernPalette =
        modernDark ? DesignConfigModernOptional::dark() : DesignConfigModernOptional::light();

    // The block stands before the palette in the merge, so a colour set by a document survives and
    // the palette only fills gaps.
    const auto basic =
        DesignConfigBasic::fromOptional(DesignConfigBasicOptional::fromJson(_mergeMaps(
                                            {blockJson(design.designConfigBasic), basicPalette.toJson()})),
                                        DesignConfigBasic());
    const auto classic = DesignConfigClassic::fromOptional(
        DesignConfigClassicOptional::fromJson(
            _mergeMaps({blockJson(design.designConfigClassic), classicPalette.toJson()})),
        DesignConfigClassic());
    const auto modern =
        DesignConfigModern::fromOptional(DesignConfigModernOptional::fromJson(_mergeMaps(
                                             {blockJson(design.designConfigModern), modernPalette.toJson()})),
                                         DesignConfigModern());
    return design.copyWithPresets(basic.toOptional(), classic.toOptional(), modern.toOptional());
}

// Merges from the strongest layer to the weakest. The merge is one level deep: a nested object is
// taken whole from the first layer that has the key, so {"a": {"x": 1}} over {"a": {"y": 2}} gives
// {"a": {"x": 1}}. A key present with a null value also counts as set and hides later layers.
// Layers that are not objects are skipped.
Json ServiceZorvanDesign::_mergeMaps(const std::vector<Json>& layers) {
    Json result = Json::object();
    for (const Json& layer : layers) {
        if (!layer.is_object())
            continue;
        for (const auto& [key, value] : layer.items())
            if (!result.contains(key))
                result[key] = value;
    }
    return result;
}

void ServiceZorvanDesign::setDesignConfigType(const std::optional<QString>& preset) {
    // Set before the rebuild, which reads it for the forced layer. An empty optional lifts the
    // choice, and the preset again comes from the documents. If the rebuild throws, no event is
    // posted.
    preset_ = preset;
    onBuildConfigUpdate();
    di<ToolsEventBus>()->post(EventDesignUpdate{});
}

void ServiceZorvanDesign::setDesignConfigColor(const std::optional<QString>& colorTheme) {
    // Works as the preset choice does: an empty optional hands the theme back to the documents.
    colorTheme_ = colorTheme;
    onBuildConfigUpdate();
    di<ToolsEventBus>()->post(EventDesignUpdate{});
}

void ServiceZorvanDesign::setDesign(DesignConfig design) {
    // The parameter is moved from here, so everything below must read designConfig_. The active
    // preset, the typed presets and the upper-case flag are all derived from it and have to be
    // refreshed together.
    designConfig_ = std::move(design);
    active_ = designConfig_.isClassic()  ? DesignPreset::classic
              : designConfig_.isModern() ? DesignPreset::modern
                                         : DesignPreset::basic;
    // fromOptional() takes the built-in defaults as its second argument, so the typed preset has a
    // value for each field even when the block is absent or partial.
    basic_ = designConfig_.designConfigBasic
                 ? DesignConfigBasic::fromOptional(*designConfig_.designConfigBasic, DesignConfigBasic())
                 : DesignConfigBasic();
    classic_ =
        designConfig_.designConfigClassic
            ? DesignConfigClassic::fromOptional(*designConfig_.designConfigClassic, DesignConfigClassic())
            : DesignConfigClassic();
    modern_ = designConfig_.designConfigModern
                  ? DesignConfigModern::fromOptional(*designConfig_.designConfigModern, DesignConfigModern())
                  : DesignConfigModern();
    defaultUpperCase_ = designConfig_.isDefaultUpperCase();
}

bool ServiceZorvanDesign::useDefaultConfig() const {
    auto& registry = ServiceRegistry::instance();
    // Checks that the storage is registered and open before reading, so a design can be built
    // earlier than that; the answer is then false and the documents apply.
    if (!registry.isRegistered<ToolsStorage>())
        return false;
    auto storage = registry.get<ToolsStorage>();
    return storage->isOpen() && storage->getBool(keyUseDefaultConfig, false);
}

bool ServiceZorvanDesign::isBrandColor(std::string_view key) const {
    const DesignConfig& design = designConfig_;
    // These colours sit at the top level of the design, outside the preset blocks, so they are
    // judged by whether the design has a value. A match answers at once, even with false, and the
    // collected key set is not consulted.
    const std::pair<std::string_view, bool> topLevel[] = {
        {"banner_label_text_color", design.bannerLabelTextColor.has_value()},
        {"button_primary_text_color", design.buttonPrimaryTextColor.has_value()},
        {"button_secondary_text_color", design.buttonSecondaryTextColor.has_value()},
        {"product_list_price_text_color", design.productListPriceTextColor.has_value()},
    };
    for (const auto& [name, set] : topLevel)
        if (key == name)
            return set;
    return brandColorKeys_.count(std::string(key)) > 0;
}

void ServiceZorvanDesign::warnBrandContrast(std::string_view key, double ratio) {
    // insert() reports false for a key already in the set, so repeated checks of the same colour
    // do not fill the log.
    if (!warnedKeys_.insert(std::string(key)).second)
        return;
    // The key's length is passed explicitly because a string_view need not end in a zero byte. The
    // ratio is rounded to two decimals, so 3.14159 appears as 3.14.
    logW(QStringLiteral("Цвет бренда \"%1\": текст на своём фоне контрастом %2:1 при нужных %3:1; цвет "
                        "оставлен, как его задал бренд")
             .arg(QString::fromUtf8(key.data(), qsizetype(key.size())))
             .arg(ratio, 0, 'f', 2)
             .arg(ColorContrast::kFault, 0, 'f', 1));
}

std::optional<QColor> ServiceZorvanDesign::presetColor(std::string_view key) const {
    // One generic search serves all three presets: each field entry pairs a key with a pointer to
    // a member, which is then read from the given preset. An unknown key gives an empty optional
    // instead of a fallback colour.
    const auto find = [key](const auto& fields, const auto& preset) -> std::optional<QColor> {
        for (const auto& field : fields)
            if (key == field.key)
                return preset.*field.member;
        return std::nullopt;
    };
    switch (active_) {
    case DesignPreset::classic:
        return find(ClassicPresetSpec::colors(), classic_);
    case DesignPreset::modern:
        return find(ModernPresetSpec::colors(), modern_);
    case DesignPreset::basic:
        // Basic leaves the switch and shares the final return, so each path yields a result.
        break;
    }
    return find(BasicPresetSpec::colors(), basic_);
}
