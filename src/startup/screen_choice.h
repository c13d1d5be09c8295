#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Which of the screens the system reports the guest's window opens on. The guest's monitor is
// rarely the primary one: the cashier's screen is. So, unless the "screen" setting names one, the
// window takes the first screen other than the primary, and the primary only when it is alone.
// A named screen that is not plugged in is treated as unset until it comes back.
namespace ScreenChoice {

struct Screen {
    QString name;
    QRect geometry;
    bool primary = false;
};

struct Choice {
    int index = -1; // into the screens; -1 when there are none
    QString reason; // why, for the log
};

// `setting` is a screen's name as the system reports it, or its number counted from 1 in the
// system's order; empty or blank for the default.
Choice choose(const QList<Screen>& screens, const QString& setting);

} // namespace ScreenChoice
