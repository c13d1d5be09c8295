/*
 * Keeps the fitting size of each member and derives the common size from them on demand. Both
 * report and remove compare that size before and after their change and ask for repaints only when
 * it moved.
 */
#include "views/recommendation/dish_name_size_group.h"

#include <algorithm>

void DishNameSizeGroup::report(QWidget* member, double fittingSize) {
    const double before = size(-1);
    bool known = false;
    for (Entry& entry : entries_) {
        if (entry.member == member) {
            entry.size = fittingSize;
            known = true;
        }
    }
    if (!known)
        entries_.push_back({member, fittingSize});
    if (size(-1) == before)
        return;
    for (const Entry& entry : entries_) {
        if (entry.member && entry.member != member)
            entry.member->update();
    }
}

void DishNameSizeGroup::remove(QWidget* member) {
    const double before = size(-1);
    // Entries whose widget is already gone are swept out too, which is why the loop below can use
    // its pointers unchecked.
    std::erase_if(entries_, [member](const Entry& entry) { return entry.member == member || !entry.member; });
    if (size(-1) == before)
        return;
    // The smallest name went: the others may grow again.
    for (const Entry& entry : entries_)
        entry.member->update();
}

// Negative means nothing found yet, so sizes of 14, 12 and 13 give 12.
double DishNameSizeGroup::size(double fallback) const {
    double smallest = -1;
    for (const Entry& entry : entries_) {
        if (entry.member && (smallest < 0 || entry.size < smallest))
            smallest = entry.size;
    }
    return smallest < 0 ? fallback : smallest;
}
