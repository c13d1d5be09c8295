#pragma once

#include <functional>

// The UI foundation's registrations: navigator, toasts, progress overlay, the alert presenter the
// request framework reports to, the log viewer's save dialog and the design overlay tool.
// `isLinkOperational` tells a retry alert when the link it waits for works again, so it can close
// by itself.
void setupUiDI(std::function<bool()> isLinkOperational);
