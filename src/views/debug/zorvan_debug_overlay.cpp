/*
 * Connects the debug overlay to the debug service's style and to the debug screen, both when an
 * overlay is created and when it is refreshed.
 */
#include "views/debug/zorvan_debug_overlay.h"

#include "app/libs/zorvan_core/services/service_zorvan_debug.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_async.h"
#include "ui/dialogs/tools_navigator.h"
#include "views/debug/screen_debug.h"

#include <QPointer>

namespace {
// The window may be gone by the time this runs; openDebugScreen takes a plain pointer and does not
// check it.
QCoro::Task<> showDebugScreen(QPointer<QWidget> context) {
    if (!context)
        co_return;
    co_await ZorvanDebugOverlay::openDebugScreen(context);
}
} // namespace

DebugOverlay* ZorvanDebugOverlay::overlay(QWidget* child, DebugOverlay::PayloadProvider onTap) {
    const auto debug = di<ServiceZorvanDebug>();
    const DebugOverlayStyle style = debug->overlayStyle();
    // The long press opens the debug screen over the overlay's own window.
    auto context = std::make_shared<QPointer<QWidget>>();
    // The long press needs a pointer to the overlay that is only now being constructed, so the
    // callback shares a holder that is filled right afterwards.
    auto* overlay =
        new DebugOverlay(child, style.isEnabled, style.iconBackground, style.iconColor, std::move(onTap),
                         [context] { fireAndForget(showDebugScreen(*context)); });
    *context = overlay;
    debug->followLogFileSwitch();
    return overlay;
}

// Only the appearance is replaced; the tap and long press callbacks stay as overlay() set them.
void ZorvanDebugOverlay::refresh(DebugOverlay* overlay) {
    const auto debug = di<ServiceZorvanDebug>();
    const DebugOverlayStyle style = debug->overlayStyle();
    overlay->setAppearance(style.isEnabled, style.iconBackground, style.iconColor);
    debug->followLogFileSwitch();
}

// The cancelable flag is ignored: the screen is pushed the same way for either value.
QCoro::Task<QVariant> ZorvanDebugOverlay::openDebugScreen(QWidget* context, bool) {
    co_return co_await di<ToolsNavigator>()->pushSliding(context, new ScreenDebug);
}
