#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRegion>

class QPainter;

// Large copies and blends repeated at every frame of a motion, done in bands of a few dozen rows.
// Qt's raster engine hands a taller operation to its thread pool in pieces; for a screen-sized
// picture or veil repainted 30 times a second the hand-off between threads costs more than the
// pixels themselves.
namespace BandedPainting {

constexpr int bandRows = 48;

// The colour over every rectangle of the region.
void fill(QPainter& painter, const QRegion& region, const QColor& color);
// The picture with its top left corner at the point (the painter's clip applies as usual).
void drawPixmap(QPainter& painter, QPoint at, const QPixmap& picture);

} // namespace BandedPainting
