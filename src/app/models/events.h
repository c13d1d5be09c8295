#pragma once

#include <QString>

// Posted whenever the current order context is replaced; the guest display redraws from it.
struct EventAppContextChanged {};

// Posted when a dish photo has just given its card colour; cards showing that address redraw.
struct EventDishImageLoaded {
    QString url;
};

// Posted when the pairing has been forgotten (a token refusal that survives the refresh, the debug
// screen's reset, the status dialog's disconnect), after the link has been told to stop and the
// order has left: the home screen opens the connect dialog.
struct EventPairingCleared {};
