#include "views/dialogs/install_home_dialogs.h"

#include "views/dialogs/home_dialogs.h"

void installHomeDialogs() {
    // Each dialog adds its opener here.
}
