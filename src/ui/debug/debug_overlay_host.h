#pragma once

#include "ui/debug/debug_overlay.h"

#include <QWidget>
#include <functional>

// The application's way of laying the debug overlay over the support library's own screens (the
// dialog frame): the application knows debug mode and the design, the library does not. Without
// an installed wrapper those screens show their content bare.
class DebugOverlayHost {
public:
    // Returns the view that holds the child (the child itself when it is not wrapped).
    using Wrapper = std::function<QWidget*(QWidget* child, DebugOverlay::PayloadProvider onTap)>;

    // An empty wrapper takes the installed one away (tests).
    static void install(Wrapper wrapper);
    static QWidget* wrap(QWidget* child, DebugOverlay::PayloadProvider onTap = {});
};
