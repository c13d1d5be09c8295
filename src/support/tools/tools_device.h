#pragma once

// Orientation and status bar requests of the platform. A desktop window has neither: the display
// is always landscape on its guest monitor, so these only record the request.
class ToolsDevice {
public:
    void lockScreenLandscape();
    void setStatusBarDark();

    bool landscapeLocked() const { return landscapeLocked_; }

private:
    bool landscapeLocked_ = false;
};
