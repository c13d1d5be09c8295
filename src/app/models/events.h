#pragma once

#include <QString>

// Posted whenever the current order context is replaced; the guest display redraws from it.
struct EventAppContextChanged {};

// Posted when a dish photo has just given its card colour; cards showing that address redraw.
struct EventDishImageLoaded {
    QString url;
};
