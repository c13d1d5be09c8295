#include "views/recommendation/dish_name_size_group.h"

#include <algorithm>

void DishNameSizeGroup::report(QWidget* member, double fittingSize) {
    for (Entry& entry : entries_) {
        if (entry.member == member) {
            entry.size = fittingSize;
            return;
        }
    }
    entries_.push_back({member, fittingSize});
}

void DishNameSizeGroup::remove(QWidget* member) {
    std::erase_if(entries_, [member](const Entry& entry) { return entry.member == member || !entry.member; });
}

double DishNameSizeGroup::size(double fallback) const {
    double smallest = -1;
    for (const Entry& entry : entries_) {
        if (entry.member && (smallest < 0 || entry.size < smallest))
            smallest = entry.size;
    }
    return smallest < 0 ? fallback : smallest;
}
