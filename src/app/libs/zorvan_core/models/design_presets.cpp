/*
 * Describes the three design presets as tables and runs one set of templates over them. Each table
 * row links a JSON key to a member of the resolved preset and to its default style or colours. An
 * optional block keeps a value or nothing for each row, at the row's own index, and a resolved
 * preset keeps a plain value for each. Data goes from JSON into a block, and resolve then lays the
 * block over a fallback preset; toBlock goes the other way. Font and colour overrides are merged
 * into a block by way of its JSON form.
 */
#include "app/libs/zorvan_core/models/design_presets.h"

#include "app/libs/zorvan_core/models/design_converters.h"
#include "support/tools/json_reader.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {
const QString kPragmatica = QStringLiteral("Pragmatica");
const QString kHelsa = QStringLiteral("Helsa Display");

// Height is given as a ratio to the size, so 15.0 / 12 at size 12 stands for a line of 15.
TextStyle pragmatica(double size, std::optional<double> spacing, double height, std::optional<double> wght,
                     std::optional<double> wdth) {
    return TextStyle::of(kPragmatica, size, spacing, height, wght, wdth);
}

// The tables hold colours as 0xRRGGBB, without alpha; the OR fills in the top byte, so 0x008D42
// becomes 0xff008D42.
QColor opaque(QRgb rgb) {
    return QColor::fromRgb(0xff000000u | rgb);
}

// Gives the row of a key, which is also the position of its value in a block's vectors, or -1 when
// the table lacks the key. Comparing through string_view compares the characters and not the
// pointers. The search is linear, which suits tables of fewer than twenty rows.
template <class Fields> std::ptrdiff_t indexOf(const Fields& fields, std::string_view key) {
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return key == f.key; });
    return it == fields.end() ? -1 : it - fields.begin();
}

// "languages": language code -> {key -> text style or null}; styles are written back normalised.
Json readLanguages(const Json& value) {
    const JsonReader languages(value);
    Json result = Json::object();
    for (const auto& [language, overrides] : value.items()) {
        // Each language gets a reader of its own, so a bad style is decoded in the context of its
        // language.
        const JsonReader in = languages.object(language.c_str());
        Json normalised = Json::object();
        // A null is kept as it is, because the text style converter requires a "font_family" and
        // would refuse it. Other styles pass through that converter both ways, which drops keys it
        // does not know.
        for (const auto& [key, style] : overrides.items())
            normalised[key] = style.is_null() ? Json(nullptr) : in.decode(key.c_str(), [](const Json& v) {
                return TextStyleConverter::toJson(TextStyleConverter::fromJson(v));
            });
        result[language] = std::move(normalised);
    }
    return result;
}
} // namespace

// --- Basic ---------------------------------------------------------------------------------------

template <> const char* BasicPresetSpec::blockName() {
    return "DesignConfigBasicOptional";
}

template <> const std::vector<BasicPresetSpec::StyleField>& BasicPresetSpec::styles() {
    using R = DesignConfigBasic;
    // A row holds the JSON key, the member of the resolved preset and the default style. Blocks
    // store their values by row number, so the list must not change once built. A new style needs
    // a row here and the member it points to.
    static const std::vector<StyleField> list = {
        {"small", &R::styleSmall12, pragmatica(12, 0.48, 15.0 / 12, 450, 90)},
        {"small_2", &R::styleSmall14, pragmatica(14, 0.24, 17.0 / 14, 600, 80)},
        {"g_small_2", &R::styleGSmall2, pragmatica(16, 0.32, 18.0 / 16, 600, 80)},
        {"medium", &R::styleMedium20, pragmatica(20, 0.4, 1, 600, 80)},
        {"name", &R::styleName40, pragmatica(40, -0.4, 35.0 / 40, 700, 50)},
        {"basic", &R::styleBasic60, pragmatica(60, -0.6, 50.0 / 60, 700, 50)},
        {"big", &R::styleBig100, pragmatica(100, -2.0, 0.8, 700, 50)},
    };
    return list;
}

template <> const std::vector<BasicPresetSpec::ColorField>& BasicPresetSpec::colors() {
    using R = DesignConfigBasic;
    // Each row carries three colours as 0xRRGGBB: the default of the resolved preset and those of
    // the light() and dark() blocks. They may differ within a row, as in "plain_1" with 0xFFFFFF,
    // 0xFEFEFE and 0x000000.
    static const std::vector<ColorField> list = {
        {"plain_1", &R::colorPlainFFFFFF, 0xFFFFFF, 0xFEFEFE, 0x000000},
        {"plain_2", &R::colorPlain000000, 0x000000, 0x000000, 0xFFFFFF},
        {"basic_1", &R::colorBasicF8F8F8, 0xF8F8F8, 0xF8F8F8, 0x202020},
        {"basic_2", &R::colorBasicD8D8D8, 0xD8D8D8, 0xD8D8D8, 0x646464},
        {"basic_3", &R::color101010, 0x101010, 0x101010, 0xF8F8F8},
        {"dark_1", &R::colorDark606060, 0x606060, 0x606060, 0x606060},
        {"superdark", &R::colorSuperDark383838, 0x383838, 0x383838, 0x383838},
        {"light", &R::colorLight202020, 0x202020, 0x202020, 0xD8D8D8},
        {"general", &R::colorGeneralFF1E1E, 0xFF1E1E, 0xFF1E1E, 0xFF4040},
        {"general_v2", &R::colorGeneral008D42, 0x008D42, 0x008D42, 0x008D42},
        {"secondary", &R::colorSecondaryFEC001, 0xFEC001, 0xFEC001, 0xD4A000},
        {"secondary_v2", &R::colorSecondaryFE9901, 0xFE9901, 0xFE9901, 0xFE9901},
        {"green", &R::colorGreen43AF00, 0x43AF00, 0x43AF00, 0x43AF00},
        {"error", &R::colorErrorFF1E1E, 0xFF1E1E, 0xFF1E1E, 0xFF1E1E},
        {"success", &R::colorSuccess42AF00, 0x42AF00, 0x42AF00, 0x43AF00},
        {"hint", &R::colorHint, 0xFFF1DC, 0xFFF1DC, 0x505050},
        {"process", &R::colorProcess, 0xFEC001, 0xFEC001, 0xFEC001},
    };
    return list;
}

// --- Classic -------------------------------------------------------------------------------------

template <> const char* ClassicPresetSpec::blockName() {
    return "DesignConfigClassicOptional";
}

template <> const std::vector<ClassicPresetSpec::StyleField>& ClassicPresetSpec::styles() {
    using R = DesignConfigClassic;
    // The styles for "name" and "big" set neither weight nor width, so a block written to JSON has
    // no such keys for them.
    static const std::vector<StyleField> list = {
        {"small", &R::styleSmall12, pragmatica(12, 0.48, 15.0 / 12, 550, 90)},
        {"small_2", &R::styleSmall14, pragmatica(14, 0.42, 15.0 / 14, 500, 90)},
        {"medium", &R::styleMedium20, pragmatica(20, 0.4, 1, 600, 80)},
        {"name", &R::styleName50, TextStyle::of(kHelsa, 50, -1.0, 1, std::nullopt, std::nullopt)},
        // The member keeps its historical name; the classic basic style is 50, not 60.
        {"basic", &R::styleBasic60, pragmatica(50, -0.5, 1, 378, 65)},
        {"big", &R::styleBig110, TextStyle::of(kHelsa, 110, -2.2, 90.0 / 110, std::nullopt, std::nullopt)},
        {"title", &R::styleTitle70, TextStyle::of(kHelsa, 70, -1.4, 60.0 / 70, 400, 60)},
    };
    return list;
}

template <> const std::vector<ClassicPresetSpec::ColorField>& ClassicPresetSpec::colors() {
    using R = DesignConfigClassic;
    // The set of keys differs between presets: "dark_2" is known here but not to the basic or
    // modern tables, so a block of those presets skips it on reading.
    static const std::vector<ColorField> list = {
        {"basic_1", &R::colorBasicF8F8F8, 0xF8F8F8, 0x080808, 0xF8F8F8},
        {"basic_2", &R::colorBasicD8D8D8, 0xD8D8D8, 0x303030, 0xD8D8D8},
        {"basic_3", &R::colorBasic080808, 0x080808, 0xF8F8F8, 0x080808},
        {"dark_1", &R::colorDark808080, 0x808080, 0x808080, 0x808080},
        {"dark_2", &R::colorDark686868, 0x686868, 0x686868, 0x686868},
        {"superdark", &R::colorSuperDark303030, 0x303030, 0xD8D8D8, 0x303030},
        {"plain_1", &R::colorPlain000000, 0x000000, 0xFFFFFF, 0x000000},
        {"general", &R::colorGeneralD1B155, 0xD1B155, 0x977C2C, 0xD1B155},
        {"secondary", &R::colorSecondary625225, 0x625225, 0x625225, 0x625225},
        {"tertiary", &R::colorTertiaryF4B500, 0xF4B500, 0xF4B500, 0xF4B500},
        {"hint", &R::colorHintFFF1DC, 0xFFF1DC, 0xFCFCFC, 0xFFF1DC},
        {"error", &R::colorErrorD15555, 0xD15555, 0xD15555, 0xD15555},
        {"success", &R::colorSuccess51CF5E, 0x51CF5E, 0x51CF5E, 0x51CF5E},
        {"process", &R::colorProcess, 0xFFDC60, 0xCD9800, 0xFFDC60},
    };
    return list;
}

// --- Modern --------------------------------------------------------------------------------------

template <> const char* ModernPresetSpec::blockName() {
    return "DesignConfigModernOptional";
}

template <> const std::vector<ModernPresetSpec::StyleField>& ModernPresetSpec::styles() {
    using R = DesignConfigModern;
    // The styles for "name" and "basic" have no letter spacing, which the text style converter
    // writes as null.
    static const std::vector<StyleField> list = {
        {"small", &R::styleSmall12, pragmatica(12, 0.48, 15.0 / 12, 550, 90)},
        {"small_2", &R::styleSmall14, pragmatica(14, 0.56, 15.0 / 14, 650, 80)},
        {"medium", &R::styleMedium20, pragmatica(20, 0.8, 1, 650, 80)},
        {"name", &R::styleName42, pragmatica(42, std::nullopt, 40.0 / 42, 800, 60)},
        {"basic", &R::styleBasic60, pragmatica(60, std::nullopt, 50.0 / 60, 800, 60)},
        {"big", &R::styleBig100, pragmatica(100, -1.0, 0.8, 760, 55)},
    };
    return list;
}

template <> const std::vector<ModernPresetSpec::ColorField>& ModernPresetSpec::colors() {
    using R = DesignConfigModern;
    // The three colours of "process" all differ here, so it matters whether a caller starts from
    // the defaults, from light() or from dark().
    static const std::vector<ColorField> list = {
        {"basic_1", &R::colorBasicF0F0F0, 0xF0F0F0, 0xF0F0F0, 0x202020},
        {"basic_2", &R::colorBasicD0D0D0, 0xD0D0D0, 0xD0D0D0, 0xD0D0D0},
        {"basic_3", &R::colorBasic202020, 0x202020, 0x202020, 0xF0F0F0},
        {"plain_1", &R::colorPlain000000, 0x000000, 0x000000, 0xFFFFFF},
        {"general", &R::colorGeneralFF6060, 0xFF6060, 0xFF6060, 0x490606},
        {"secondary", &R::colorSecondaryFFDC60, 0xFFDC60, 0xFFDC60, 0xCB552A},
        {"tertiary", &R::colorTertiaryFFEEB1, 0xFFEEB1, 0xFFEEB1, 0xFFEEB1},
        {"dark_1", &R::colorDark583030, 0x583030, 0x583030, 0xA34522},
        {"green", &R::colorGreen00740C, 0x00740C, 0x00740C, 0x00740C},
        {"error", &R::colorError7F0000, 0x7F0000, 0x7F0000, 0xFF4343},
        {"success", &R::colorSuccess027F00, 0x027F00, 0x027F00, 0x037F00},
        {"process", &R::colorProcess, 0x5F4E11, 0xD8B845, 0xAB900A},
        {"hint", &R::colorHint, 0xFFF1DC, 0xFFF1DC, 0x981F1F},
    };
    return list;
}

// --- Optional blocks -----------------------------------------------------------------------------

template <class Spec>
PresetOptional<Spec>::PresetOptional()
    : styles_(Spec::styles().size())
    , colors_(Spec::colors().size()) {}

// Gives a complete block, with a value in each row. Styles have no variant per theme, so the
// default styles serve here and in dark() alike.
template <class Spec> PresetOptional<Spec> PresetOptional<Spec>::light() {
    PresetOptional block;
    for (size_t i = 0; i < Spec::styles().size(); ++i)
        block.styles_[i] = Spec::styles()[i].defaultStyle;
    for (size_t i = 0; i < Spec::colors().size(); ++i)
        block.colors_[i] = opaque(Spec::colors()[i].light);
    return block;
}

// Starts from light() for the sake of its styles; the loop then replaces each of the colours.
template <class Spec> PresetOptional<Spec> PresetOptional<Spec>::dark() {
    PresetOptional block = light();
    for (size_t i = 0; i < Spec::colors().size(); ++i)
        block.colors_[i] = opaque(Spec::colors()[i].dark);
    return block;
}

// Rows whose key is missing from the JSON stay empty, which later lets resolve take the fallback's
// value for them. The tables drive the loops, so a key they do not list is ignored; the two
// copyWith methods count on that.
template <class Spec> PresetOptional<Spec> PresetOptional<Spec>::fromJson(const Json& json) {
    const JsonReader in(json);
    PresetOptional block;
    for (size_t i = 0; i < Spec::styles().size(); ++i)
        if (const char* key = Spec::styles()[i].key; in.has(key))
            block.styles_[i] = in.decode(key, TextStyleConverter::fromJson);
    // A null colour also leaves its row empty, so it acts like a missing key.
    for (size_t i = 0; i < Spec::colors().size(); ++i)
        if (const char* key = Spec::colors()[i].key; in.has(key))
            block.colors_[i] = in.decode(key, ColorConverterNullable::fromJson);
    // Without this key the optional stays empty, which resolve turns into an empty object.
    if (in.has("languages"))
        block.languages = in.decode("languages", readLanguages);
    return block;
}

template <class Spec> Json PresetOptional<Spec>::toJson() const {
    // Styles, colours and "languages" share this one object, so their keys must not overlap within
    // a preset; a clash would let the later value replace the earlier one.
    Json json = Json::object();
    // Empty rows are left out instead of written as null, so reading the result back gives a block
    // with the same gaps.
    for (size_t i = 0; i < Spec::styles().size(); ++i)
        if (styles_[i])
            json[Spec::styles()[i].key] = TextStyleConverter::toJson(*styles_[i]);
    for (size_t i = 0; i < Spec::colors().size(); ++i)
        if (colors_[i])
            json[Spec::colors()[i].key] = ColorConverterNullable::toJson(*colors_[i]);
    if (languages)
        json["languages"] = *languages;
    return json;
}

template <class Spec>
PresetOptional<Spec>
PresetOptional<Spec>::copyWithFontStyle(const std::optional<FontStyles>& overrides) const {
    if (!overrides)
        return *this;
    // The merge works on JSON: the block is written out, each override replaces the value under
    // the same key, and the result is read again. An override replaces a whole style, not single
    // fields of it. A key the preset has no row for is dropped by fromJson, so a "title" style
    // takes effect only in the classic preset.
    Json json = toJson();
    const Json replacements = overrides->toJson();
    for (const auto& [key, value] : replacements.items())
        json[key] = value;
    return fromJson(json);
}

template <class Spec>
PresetOptional<Spec>
PresetOptional<Spec>::copyWithColorStyle(const std::optional<ColorStyles>& overrides) const {
    if (!overrides)
        return *this;
    // The same merge as for the font styles. Colours that are not overridden keep their alpha
    // through the trip, since they are written with eight digits and read back the same way.
    Json json = toJson();
    const Json replacements = overrides->toJson();
    for (const auto& [key, value] : replacements.items())
        json[key] = value;
    return fromJson(json);
}

// An unknown key and a row without a value both give an empty optional, so the caller cannot tell
// them apart.
template <class Spec> std::optional<TextStyle> PresetOptional<Spec>::style(std::string_view key) const {
    const auto index = indexOf(Spec::styles(), key);
    return index < 0 ? std::nullopt : styles_[index];
}

template <class Spec> std::optional<QColor> PresetOptional<Spec>::color(std::string_view key) const {
    const auto index = indexOf(Spec::colors(), key);
    return index < 0 ? std::nullopt : colors_[index];
}

// An unknown key is ignored without a failure, and an empty style clears its row.
template <class Spec>
void PresetOptional<Spec>::setStyle(std::string_view key, std::optional<TextStyle> style) {
    if (const auto index = indexOf(Spec::styles(), key); index >= 0)
        styles_[index] = std::move(style);
}

// Follows setStyle: nothing happens for an unknown key, and an empty colour clears the row.
template <class Spec> void PresetOptional<Spec>::setColor(std::string_view key, std::optional<QColor> color) {
    if (const auto index = indexOf(Spec::colors(), key); index >= 0)
        colors_[index] = color;
}

// The template members are defined in this source file, so other files can link to them only for
// the presets instantiated here. A further preset needs its own line.
template class PresetOptional<BasicPresetSpec>;
template class PresetOptional<ClassicPresetSpec>;
template class PresetOptional<ModernPresetSpec>;

// --- Resolved presets ----------------------------------------------------------------------------

namespace {
// Sets the members that the tables point to, so a member without a row is not touched here.
// Resolved is a nested type from which Spec cannot be deduced, and callers must therefore name
// Spec.
template <class Spec> void fillDefaults(typename Spec::Resolved& preset) {
    for (const auto& field : Spec::styles())
        preset.*field.member = field.defaultStyle;
    for (const auto& field : Spec::colors())
        preset.*field.member = opaque(field.defaultColor);
}

template <class Spec>
typename Spec::Resolved resolve(const PresetOptional<Spec>& block, const typename Spec::Resolved& fallback) {
    // Starting from a copy of the fallback means a row left empty in the block keeps the
    // fallback's value. With a default basic preset and a block that sets only "general" to
    // 0x00FF00, that colour changes while "error" stays 0xFF1E1E.
    typename Spec::Resolved preset = fallback;
    for (const auto& field : Spec::styles())
        if (auto style = block.style(field.key))
            preset.*field.member = *style;
    for (const auto& field : Spec::colors())
        if (auto color = block.color(field.key))
            preset.*field.member = *color;
    // Languages are the exception to the fallback: they come from the block or become an empty
    // object, and the fallback's languages are dropped.
    preset.languages = block.languages.value_or(Json::object());
    return preset;
}

// Fills each row of the block, so resolving the result over any fallback gives back the same
// styles, colours and languages.
template <class Spec> PresetOptional<Spec> toBlock(const typename Spec::Resolved& preset) {
    PresetOptional<Spec> block;
    for (const auto& field : Spec::styles())
        block.setStyle(field.key, preset.*field.member);
    for (const auto& field : Spec::colors())
        block.setColor(field.key, preset.*field.member);
    // Set even when the preset has no language overrides, so a block made from a resolved preset
    // is written with "languages": {} where the source block may have had no such key.
    block.languages = preset.languages;
    return block;
}
} // namespace

// A default preset takes the default colour of each row, not the light or dark one.
DesignConfigBasic::DesignConfigBasic() {
    fillDefaults<BasicPresetSpec>(*this);
}
DesignConfigBasic DesignConfigBasic::fromOptional(const DesignConfigBasicOptional& block,
                                                  const DesignConfigBasic& fallback) {
    // The preset is deduced from the type of the block, so Spec need not be named as it is for
    // toBlock.
    return resolve(block, fallback);
}
DesignConfigBasicOptional DesignConfigBasic::toOptional() const {
    return toBlock<BasicPresetSpec>(*this);
}

DesignConfigClassic::DesignConfigClassic() {
    fillDefaults<ClassicPresetSpec>(*this);
}
DesignConfigClassic DesignConfigClassic::fromOptional(const DesignConfigClassicOptional& block,
                                                      const DesignConfigClassic& fallback) {
    return resolve(block, fallback);
}
DesignConfigClassicOptional DesignConfigClassic::toOptional() const {
    return toBlock<ClassicPresetSpec>(*this);
}

DesignConfigModern::DesignConfigModern() {
    fillDefaults<ModernPresetSpec>(*this);
}
// The result is a full preset and can itself be the fallback for another block. In such a chain
// later blocks win row by row, while the languages come from the last block alone.
DesignConfigModern DesignConfigModern::fromOptional(const DesignConfigModernOptional& block,
                                                    const DesignConfigModern& fallback) {
    return resolve(block, fallback);
}
DesignConfigModernOptional DesignConfigModern::toOptional() const {
    return toBlock<ModernPresetSpec>(*this);
}
