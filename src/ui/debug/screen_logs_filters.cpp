/*
 * Keeps lower-cased filter keys in an include and an exclude list and tests rows against them and
 * the search text. Both tap methods first take the key out of the list that holds it, and add one
 * only when it was in neither. apply() reads this state without changing it.
 */
#include "ui/debug/screen_logs_filters.h"

#include <algorithm>

using ScreenLogsItems::ItemPtr;

ScreenLogsFilters::State ScreenLogsFilters::stateOf(const QString& name) const {
    const QString key = name.toLower();
    if (includeFilters_.contains(key))
        return State::included;
    if (excludeFilters_.contains(key))
        return State::excluded;
    return State::neutral;
}

void ScreenLogsFilters::addCurrentFilter(const QString& name) {
    const QString key = name.toLower();
    if (!excludeFilters_.contains(key) && !includeFilters_.contains(key))
        includeFilters_ << key;
}

void ScreenLogsFilters::onFilterTap(const QString& name) {
    const QString key = name.toLower();
    if (includeFilters_.removeAll(key) > 0 || excludeFilters_.removeAll(key) > 0)
        return;
    // This lookup is case-sensitive. A name that is not offered includes the first filter in its
    // place, unless that one is included already or there are no filters.
    if (filters_.contains(name))
        includeFilters_ << key;
    else if (!filters_.isEmpty() && !includeFilters_.contains(filters_.first().toLower()))
        includeFilters_ << filters_.first().toLower();
}

void ScreenLogsFilters::onFilterLongTap(const QString& name) {
    const QString key = name.toLower();
    if (includeFilters_.removeAll(key) > 0 || excludeFilters_.removeAll(key) > 0)
        return;
    excludeFilters_ << key;
}

std::vector<ItemPtr> ScreenLogsFilters::apply(const std::vector<ItemPtr>& items) const {
    std::vector<ItemPtr> shown;
    for (const ItemPtr& item : items) {
        const QString text = item->displayText.toLower();
        const auto contained = [&](const QString& part) { return text.contains(part); };
        // Include keys are alternatives, while one exclude key is enough to drop a row: with error
        // and warn included and http excluded, "warn: disk" stays and "warn: http" goes.
        if (!includeFilters_.isEmpty() && std::ranges::none_of(includeFilters_, contained))
            continue;
        if (std::ranges::any_of(excludeFilters_, contained))
            continue;
        if (!searchText_.isEmpty() && !contained(searchText_))
            continue;
        shown.push_back(item);
    }
    return shown;
}
