#pragma once

#include <optional>

// How many changes of the design or of the display scale the screen has been told of. A view keeps
// its style record and compares this one number before using it, instead of asking the design at
// every paint.
class DesignRevision {
public:
    static int current();
};

// A style record kept for the design in force: resolved on first use and again after each change of
// the design or the display scale. `Style` resolves itself with `static Style current()`.
template <class Style> class DesignedStyle {
public:
    const Style& get() const {
        const int revision = DesignRevision::current();
        if (!style_ || revision != revision_) {
            style_ = Style::current();
            revision_ = revision;
        }
        return *style_;
    }
    const Style* operator->() const { return &get(); }

private:
    mutable std::optional<Style> style_;
    mutable int revision_ = 0;
};
