#pragma once

#include <QString>
#include <vector>

// Kinds of the parts of a marked-up text (promotion names).
enum class TextItemType {
    text,
    promocode,
    plain_1,
    plain_2,
    basic_1,
    basic_2,
    basic_3,
    dark_1,
    dark_2,
    superdark,
    light,
    general,
    generalV2,
    secondary,
    secondaryV2,
    tertiary,
    green,
    error,
    success,
    hint,
    accent,
    url,
    email,
};

namespace TextItemTypes {
// The eighteen colour kinds, in the order their tags are applied.
const std::vector<TextItemType>& colors();
bool isColor(TextItemType type);
QString name(TextItemType type);
} // namespace TextItemTypes

struct TextItem {
    QString text;
    TextItemType type = TextItemType::text;
    QString args;

    // "TextItem(text[...] type[...] args[...])" for logs.
    QString toString() const;
    bool operator==(const TextItem&) const = default;
};
