/*
 * Paints the effect's source pixmap as a brush inside an antialiased rounded path, which gives
 * smoother edges than clipping the painter would.
 */
#include "views/widgets/rounded_clip_effect.h"

#include <QPainter>
#include <QPainterPath>

RoundedClipEffect::RoundedClipEffect(Radius radius, QObject* parent)
    : QGraphicsEffect(parent)
    , radius_(std::move(radius)) {}

void RoundedClipEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    QBrush brush(pixmap);
    // A texture brush is anchored at the painter's origin, so it is moved by the pixmap's offset
    // to keep the image in place.
    brush.setTransform(QTransform::fromTranslate(offset.x(), offset.y()));
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    const double radius = radius_(box);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawPath(path);
    painter->restore();
}
