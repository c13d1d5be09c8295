/*
 * Paints a round back button whose disc turns brighter while pressed; clicking comes from
 * QAbstractButton.
 */
#include "views/debug/debug_back_button.h"

#include <QPainter>
#include <QPainterPath>

DebugBackButton::DebugBackButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // Tab can reach the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void DebugBackButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, isDown() ? 60 : 26));
    p.drawEllipse(QRectF(rect()));
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // With the origin at the centre, (20, 20), the shaft runs from x = 28 to x = 12.
    p.translate(width() / 2.0, height() / 2.0);
    QPainterPath arrow;
    arrow.moveTo(8, 0);
    arrow.lineTo(-8, 0);
    arrow.moveTo(-1, -7);
    arrow.lineTo(-8, 0);
    arrow.lineTo(-1, 7);
    p.drawPath(arrow);
}
