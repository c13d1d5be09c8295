#pragma once

// How a service dialog ended, as far as its opener goes on from it: the dialog's own confirmation
// (the right settings PIN), or any other way out (a tap beside the panel, its close icon, Escape,
// the dialog going away). Dialogs with nothing to confirm always answer `closed`.
enum class DialogResult { accepted, closed };
