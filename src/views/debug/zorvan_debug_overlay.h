#pragma once

#include "ui/debug/debug_overlay.h"

#include <QCoroTask>
#include <QVariant>

// The debug overlay as the display lays it over its screens and dialogs: its icon shows while
// debug mode is on, black on the basic preset and white on the others; a tap opens the screen's
// payload and a long press the debug screen. Each build also brings the log file in line with its
// stored switch.
class ZorvanDebugOverlay {
public:
    static DebugOverlay* overlay(QWidget* child, DebugOverlay::PayloadProvider onTap);
    // What a new build of the covered screen does: debug mode, colours and the log file again.
    static void refresh(DebugOverlay* overlay);

    // The debug screen, sliding in over the context's window; completes when it closes.
    static QCoro::Task<QVariant> openDebugScreen(QWidget* context, bool isCancelable = true);
};
