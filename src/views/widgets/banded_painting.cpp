/*
 * Splits a fill or a picture copy into consecutive strips of at most bandRows rows.
 */
#include "views/widgets/banded_painting.h"

#include <QPainter>
#include <algorithm>

namespace BandedPainting {

void fill(QPainter& painter, const QRegion& region, const QColor& color) {
    for (const QRect& area : region) {
        // QRect::bottom() is the last row inside, hence <= and + 1: 100 rows give bands of 48, 48
        // and 4.
        for (int top = area.top(); top <= area.bottom(); top += bandRows)
            painter.fillRect(
                QRect(area.left(), top, area.width(), std::min(bandRows, area.bottom() + 1 - top)), color);
    }
}

void drawPixmap(QPainter& painter, QPoint at, const QPixmap& picture) {
    const QSizeF size = picture.deviceIndependentSize();
    const qreal ratio = picture.devicePixelRatio();
    for (int top = 0; top < size.height(); top += bandRows) {
        const qreal rows = std::min<qreal>(bandRows, size.height() - top);
        // The source is in device pixels: at ratio 2, 48 target rows take 96.
        painter.drawPixmap(QRectF(at.x(), at.y() + top, size.width(), rows), picture,
                           QRectF(0, top * ratio, picture.width(), rows * ratio));
    }
}

} // namespace BandedPainting
