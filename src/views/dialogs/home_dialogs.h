#pragma once

#include <QCoroTask>
#include <QVariant>
#include <functional>

class QWidget;

// The service dialogs the home screen opens: pairing (connect), the settings PIN, the link status
// and the debug screen. Each dialog installs its opener here, so the screen and the order panel
// do not depend on the dialogs themselves. Asking for one that is not installed logs it and
// answers with no result.
class HomeDialogs {
public:
    enum class Kind { connect, settingsPin, status, debugScreen };
    // Completes with the dialog's result when it closes (the PIN dialog answers "true" when the
    // right PIN was typed).
    using Opener = std::function<QCoro::Task<QVariant>(QWidget* context, bool isCancelable)>;

    static void install(Kind kind, Opener opener);
    static bool isInstalled(Kind kind);
    static QCoro::Task<QVariant> open(Kind kind, QWidget* context, bool isCancelable = true);
    // Forgets every opener (tests).
    static void reset();
};
