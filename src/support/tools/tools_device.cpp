/*
 * Remembers a landscape lock request in a flag; the status bar call does nothing.
 */
#include "support/tools/tools_device.h"

void ToolsDevice::lockScreenLandscape() {
    landscapeLocked_ = true;
}

void ToolsDevice::setStatusBarDark() {}
