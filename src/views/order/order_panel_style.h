#pragma once

#include <QColor>

// The order panel's own ground under the design in force: the positions, the tiles and the summary
// lie on it.
struct OrderPanelStyle {
    QColor groundColor;

    static OrderPanelStyle current();
};
