#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

// The dish names of one promotion bar shrink together: each card reports the largest size at
// which its name fits, and every card draws at the smallest size reported by any member.
class DishNameSizeGroup {
public:
    // The member's own fitting size; members are forgotten when their view is destroyed. When the
    // common size changes (here or in remove), the other members are redrawn.
    void report(QWidget* member, double fittingSize);
    void remove(QWidget* member);
    // The common size: the smallest reported, or the given fallback with no member yet.
    double size(double fallback) const;

private:
    struct Entry {
        QPointer<QWidget> member;
        double size;
    };
    std::vector<Entry> entries_;
};
