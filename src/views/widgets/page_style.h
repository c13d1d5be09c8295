#pragma once

#include <QColor>

// The page's own ground under the design in force: the home screen lies on it, and the order
// panel's title bar takes it too.
struct PageStyle {
    QColor groundColor;

    static PageStyle current();
};
