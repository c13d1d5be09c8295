#include "views/dialogs/install_home_dialogs.h"

#include "views/debug/zorvan_debug_overlay.h"
#include "views/dialogs/home_dialogs.h"
#include "views/service/dialog_connect.h"
#include "views/service/dialog_settings_pin.h"
#include "views/service/dialog_status.h"

void installHomeDialogs() {
    // Each dialog adds its opener here.
    HomeDialogs::install(HomeDialogs::Kind::connect, &DialogConnect::open);
    HomeDialogs::install(HomeDialogs::Kind::settingsPin, &DialogSettingsPin::open);
    HomeDialogs::install(HomeDialogs::Kind::status, &DialogStatus::open);
    HomeDialogs::install(HomeDialogs::Kind::debugScreen, &ZorvanDebugOverlay::openDebugScreen);
}
