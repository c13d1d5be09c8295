#pragma once

#include "views/dialogs/dialog_result.h"

#include <QCoroTask>
#include <functional>

class QWidget;

// The service dialogs the home screen opens: pairing (connect), the settings PIN, the link status
// and the debug screen. Each dialog installs its opener here, so the screen and the order panel
// do not depend on the dialogs themselves. Asking for one that is not installed logs it and
// answers `closed`.
class HomeDialogs {
public:
    enum class Kind { connect, settingsPin, status, debugScreen };
    // Completes with how the dialog ended when it closes (the PIN dialog is accepted only after the
    // right PIN).
    using Opener = std::function<QCoro::Task<DialogResult>(QWidget* context, bool isCancelable)>;

    static void install(Kind kind, Opener opener);
    static bool isInstalled(Kind kind);
    static QCoro::Task<DialogResult> open(Kind kind, QWidget* context, bool isCancelable = true);
    // Forgets every opener (tests).
    static void reset();
};
