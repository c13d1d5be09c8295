/*
 * Tells which kinds of text part stand for a colour and gives kinds and whole parts a readable
 * form for logs. The colour list is the single source for isColor(), so a new colour kind has to
 * be added there to count as one.
 */
#include "app/libs/zorvan_core/models/text_item.h"

#include <algorithm>

namespace TextItemTypes {
const std::vector<TextItemType>& colors() {
    using T = TextItemType;
    static const std::vector<TextItemType> list = {
        T::plain_1,     T::plain_2,   T::basic_1, T::basic_2, T::basic_3,   T::dark_1,
        T::dark_2,      T::superdark, T::light,   T::general, T::generalV2, T::secondary,
        T::secondaryV2, T::tertiary,  T::green,   T::error,   T::success,   T::hint};
    return list;
}

bool isColor(TextItemType type) {
    const auto& list = colors();
    return std::find(list.begin(), list.end(), type) != list.end();
}

// The enum value is the index into the table, so names must follow the declaration order of
// TextItemType exactly: basic_1 has the value 4 and finds the fifth name.
QString name(TextItemType type) {
    static const char* const names[] = {
        "text",   "promocode", "plain_1", "plain_2", "basic_1",   "basic_2",   "basic_3",     "dark_1",
        "dark_2", "superdark", "light",   "general", "generalV2", "secondary", "secondaryV2", "tertiary",
        "green",  "error",     "success", "hint",    "accent",    "url",       "email"};
    return QString::fromLatin1(names[static_cast<int>(type)]);
}
} // namespace TextItemTypes

QString TextItem::toString() const {
    return QStringLiteral("TextItem(text[") + text + QStringLiteral("] type[") + TextItemTypes::name(type) +
           QStringLiteral("] args[") + args + QStringLiteral("])");
}
