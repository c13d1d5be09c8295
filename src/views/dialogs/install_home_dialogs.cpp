#include "views/dialogs/install_home_dialogs.h"

#include "views/debug/zorvan_debug_overlay.h"
#include "views/dialogs/home_dialogs.h"
#include "views/service/dialog_connect.h"
#include "views/service/dialog_settings_pin.h"
#include "views/service/dialog_status.h"

namespace {
// Pairing, the status and the debug screen confirm nothing the home screen goes on from: it only
// waits for them to close.
QCoro::Task<DialogResult> untilClosed(QCoro::Task<QVariant> dialog) {
    co_await std::move(dialog);
    co_return DialogResult::closed;
}
} // namespace

void installHomeDialogs() {
    // Each dialog adds its opener here.
    HomeDialogs::install(HomeDialogs::Kind::connect, [](QWidget* context, bool isCancelable) {
        return untilClosed(DialogConnect::open(context, isCancelable));
    });
    HomeDialogs::install(HomeDialogs::Kind::settingsPin, &DialogSettingsPin::show);
    HomeDialogs::install(HomeDialogs::Kind::status, [](QWidget* context, bool isCancelable) {
        return untilClosed(DialogStatus::open(context, isCancelable));
    });
    HomeDialogs::install(HomeDialogs::Kind::debugScreen, [](QWidget* context, bool isCancelable) {
        return untilClosed(ZorvanDebugOverlay::openDebugScreen(context, isCancelable));
    });
}
