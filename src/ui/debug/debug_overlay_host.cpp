/*
 * Keeps one wrapper for the whole process: install replaces it, and wrap passes the child and tap
 * provider to it.
 */
#include "ui/debug/debug_overlay_host.h"

namespace {
DebugOverlayHost::Wrapper& installed() {
    static DebugOverlayHost::Wrapper wrapper;
    return wrapper;
}
} // namespace

void DebugOverlayHost::install(Wrapper wrapper) {
    installed() = std::move(wrapper);
}

QWidget* DebugOverlayHost::wrap(QWidget* child, DebugOverlay::PayloadProvider onTap) {
    if (!installed())
        return child;
    return installed()(child, std::move(onTap));
}
