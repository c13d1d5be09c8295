/*
 * Holds the brand's colour and text style overrides as a table of optional values, one slot for
 * each key of a fixed list. The two key lists are the schema: the constructor sizes the table from
 * them, lookups turn a key into its position, and the JSON methods walk them from first to last.
 * ColorStyles and FontStyles share this code and differ in their keys and in the converter that
 * reads or writes one value. A slot without a value means the brand does not override that entry.
 */
#include "app/libs/zorvan_core/models/design_styles.h"

#include "app/libs/zorvan_core/models/design_converters.h"
#include "support/tools/json_reader.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {
// Linear search by text; -1 marks a key that is not in the list, which get() and set() both test
// before they touch the table.
std::ptrdiff_t indexOf(const std::vector<const char*>& keys, std::string_view key) {
    const auto it = std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
    return it == keys.end() ? -1 : it - keys.begin();
}
} // namespace

// The position of a key here is the index of its value, and the order is also the order of the
// entries in the written JSON.
const std::vector<const char*>& ColorStyles::keys() {
    static const std::vector<const char*> list = {"plain_1",
                                                  "plain_2",
                                                  "basic_1",
                                                  "basic_2",
                                                  "basic_3",
                                                  "dark_1",
                                                  "dark_2",
                                                  "general",
                                                  "secondary",
                                                  "tertiary",
                                                  "superdark",
                                                  "light",
                                                  "hint",
                                                  "error",
                                                  "success",
                                                  "active_order_color",
                                                  "order_complite",
                                                  "order_error",
                                                  "bottombar_background",
                                                  "bottombar_icon",
                                                  "flex_background"};
    return list;
}

const std::vector<const char*>& FontStyles::keys() {
    static const std::vector<const char*> list = {"small", "small_2", "medium", "name",
                                                  "basic", "big",     "title"};
    return list;
}

// Gives each key an empty slot, so that an index found in keys() is always valid in values_.
template <class Derived, class Value, auto Read, auto Write>
KeyedStyles<Derived, Value, Read, Write>::KeyedStyles()
    : values_(Derived::keys().size()) {}

// An unknown key and a key without a value both give nothing. For FontStyles, "medium" is at
// position 2, so values_[2] is returned.
template <class Derived, class Value, auto Read, auto Write>
std::optional<Value> KeyedStyles<Derived, Value, Read, Write>::get(std::string_view key) const {
    const auto index = indexOf(Derived::keys(), key);
    return index < 0 ? std::nullopt : values_[index];
}

// An unknown key is ignored without an error; passing nothing for a known key clears its override.
template <class Derived, class Value, auto Read, auto Write>
void KeyedStyles<Derived, Value, Read, Write>::set(std::string_view key, std::optional<Value> value) {
    if (const auto index = indexOf(Derived::keys(), key); index >= 0)
        values_[index] = std::move(value);
}

// Walks the known keys, not the document's, so entries under other names are dropped and do not
// come back from toJson().
template <class Derived, class Value, auto Read, auto Write>
Derived KeyedStyles<Derived, Value, Read, Write>::fromJson(const Json& json) {
    const JsonReader in(json);
    const auto& keys = Derived::keys();
    Derived styles;
    for (size_t i = 0; i < keys.size(); ++i)
        if (in.has(keys[i]))
            styles.values_[i] = in.decode(keys[i], Read);
    return styles;
}

// Empty slots are left out instead of being written as null; with no overrides at all the result
// is an empty object.
template <class Derived, class Value, auto Read, auto Write>
Json KeyedStyles<Derived, Value, Read, Write>::toJson() const {
    const auto& keys = Derived::keys();
    Json json = Json::object();
    for (size_t i = 0; i < keys.size(); ++i)
        if (values_[i])
            json[keys[i]] = Write(*values_[i]);
    return json;
}

// The template bodies are visible in this source file alone, so both instantiations must be made
// here for other files to link against them.
template class KeyedStyles<ColorStyles, QColor, ColorConverterNullable::fromJson,
                           ColorConverterNullable::toJson>;
template class KeyedStyles<FontStyles, TextStyle, TextStyleConverter::fromJson, TextStyleConverter::toJson>;
