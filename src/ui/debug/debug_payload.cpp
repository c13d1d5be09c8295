/*
 * Turns JSON into a tree of named debug values that can be searched and written as text. put runs
 * a value through parseValue, where arrays and objects become lists and the rest simple values,
 * and stores the result as an item under its name. toFilteredText then asks each item for its
 * matching values and joins their texts. Matching goes through debugContains, so it ignores case
 * and an empty search matches everything.
 */
#include "ui/debug/debug_payload.h"

#include <algorithm>

bool debugContains(const QString& text, const QString& search) {
    return search.isEmpty() || text.contains(search, Qt::CaseInsensitive);
}

namespace {
QString scalarText(const nlohmann::ordered_json& value) {
    // dump() would put quotes and escapes around a string, so strings are taken out directly.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Numbers, booleans and null in their JSON spelling ("null" for none).
    return QString::fromStdString(value.dump());
}
} // namespace

bool DebugValueSimple::containsText(const QString& search) const {
    return debugContains(name(), search) || debugContains(text_, search);
}

QString DebugValueSimple::toFilteredText(const QString& search) const {
    if (!containsText(search))
        return {};
    return name() + QStringLiteral(": ") + text_;
}

bool DebugValueList::containsText(const QString& search) const {
    if (debugContains(name(), search))
        return true;
    return std::ranges::any_of(children_, [&](const DebugValuePtr& c) { return c->containsText(search); });
}

QString DebugValueList::toFilteredText(const QString& search) const {
    // An empty list gives no text even when its name matches, which leaves an empty line in the
    // text around it.
    if (children_.empty())
        return {};
    // A list keeps its whole shape: children that do not match leave empty lines.
    QString text = name() + QLatin1Char(':');
    for (const DebugValuePtr& child : children_)
        text += QLatin1Char('\n') + child->toFilteredText(search);
    return text;
}

std::vector<DebugValuePtr> DebugItem::getFilteredValues(const QString& search) const {
    // A match on the item's own name keeps all its values; otherwise a value stays when it, or
    // something nested in it, matches.
    if (search.isEmpty() || debugContains(name, search))
        return values;
    std::vector<DebugValuePtr> found;
    std::ranges::copy_if(values, std::back_inserter(found),
                         [&](const DebugValuePtr& v) { return v->containsText(search); });
    return found;
}

DebugPayload::DebugPayload(QString title, const nlohmann::ordered_json& data)
    : title_(std::move(title)) {
    // An object is spread into one item per key. An array or a single value becomes one item with
    // an empty name, and null leaves the payload empty.
    if (data.is_object()) {
        for (const auto& [key, value] : data.items())
            put(QString::fromStdString(key), value);
    } else if (!data.is_null()) {
        put(QString(), data);
    }
}

DebugValuePtr DebugPayload::parseValue(const QString& name, const nlohmann::ordered_json& value) {
    if (value.is_array()) {
        std::vector<DebugValuePtr> children;
        children.reserve(value.size());
        // Elements have no names, so they are numbered from 1: "tags" with two elements gives
        // "tags_1" and "tags_2" under the label "tags  [ 2 ]".
        int position = 0;
        for (const auto& element : value)
            children.push_back(parseValue(name + QLatin1Char('_') + QString::number(++position), element));
        const QString label =
            name + QStringLiteral("  [ ") + QString::number(value.size()) + QStringLiteral(" ]");
        return std::make_shared<DebugValueList>(label, std::move(children));
    }
    if (value.is_object()) {
        std::vector<DebugValuePtr> children;
        children.reserve(value.size());
        // Members keep their own keys without the parent's name: "user" holding only "id" gives
        // the label "user  { 1 }" and a child "id".
        for (const auto& [key, element] : value.items())
            children.push_back(parseValue(QString::fromStdString(key), element));
        const QString label =
            name + QStringLiteral("  { ") + QString::number(value.size()) + QStringLiteral(" }");
        return std::make_shared<DebugValueList>(label, std::move(children));
    }
    return std::make_shared<DebugValueSimple>(name, scalarText(value));
}

void DebugPayload::put(const QString& name, const nlohmann::ordered_json& value) {
    const DebugValuePtr parsed = parseValue(name, value);
    DebugItem item{name, {}};
    // The item already carries the name, so the outer list is taken off and its children become
    // the values. An empty array or object leaves an item without values, which toFilteredText
    // skips.
    if (const auto* list = dynamic_cast<const DebugValueList*>(parsed.get()))
        item.values = list->children();
    else
        item.values = {parsed};

    // Putting a name again replaces its item in place, so items keep the order in which their
    // names first came.
    const auto same = std::ranges::find(items_, name, &DebugItem::name);
    if (same != items_.end())
        *same = std::move(item);
    else
        items_.push_back(std::move(item));
}

void DebugPayload::put(const QString& name, const JsonSerializableModel& model) {
    put(name, model.toJson());
}

void DebugPayload::put(const QString& name, const QString& text) {
    // Wrapped as a JSON string, not parsed: a text such as "[1]" stays one simple value.
    put(name, nlohmann::ordered_json(text.toStdString()));
}

QString DebugPayload::toFilteredText(const QString& search) const {
    QString text;
    for (const DebugItem& item : items_) {
        const std::vector<DebugValuePtr> values = item.getFilteredValues(search);
        if (values.empty())
            continue;
        // The title is repeated above each item that has matches, and without any match the result
        // stays empty.
        text += QLatin1Char('\n') + title_ + QLatin1Char(':');
        for (const DebugValuePtr& value : values)
            text += QLatin1Char('\n') + value->toFilteredText(search);
    }
    return text;
}
