#pragma once

#include <QString>

// What the order views show depends on: the current context, the preset and theme, and the display
// scale. The home screen only repaints them, so they compare this key when painting and rebuild
// their contents when it moved.
QString orderViewStateKey();
