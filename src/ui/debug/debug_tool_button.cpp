/*
 * Draws a round button whose translucent disc brightens while it is held down, with an arrow laid
 * out around the centre. setSide fixes the widget's size, and painting derives the arrow's scale
 * from it.
 */
#include "ui/debug/debug_tool_button.h"

#include <QPainter>
#include <QPainterPath>

DebugToolButton::DebugToolButton(Glyph glyph, QWidget* parent)
    : QAbstractButton(parent)
    , glyph_(glyph) {
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, for example in a search field.
    setFocusPolicy(Qt::NoFocus);
    setSide(40);
}

void DebugToolButton::setSide(int side) {
    setFixedSize(side, side);
    update();
}

void DebugToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, isDown() ? 56 : 24));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));

    // The drawing is made for a 40 pixel button and scaled with it.
    const double scale = width() / 40.0;
    // From here the origin is the centre: at a side of 60 the scale is 1.5, so x = -8 lands 12
    // pixels to the left.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (glyph_ == Glyph::back) {
        path.moveTo(8, 0);
        path.lineTo(-8, 0);
        path.moveTo(-1, -7);
        path.lineTo(-8, 0);
        path.lineTo(-1, 7);
    } else {
        // An arrow out of an open tray.
        path.moveTo(0, 4);
        path.lineTo(0, -9);
        path.moveTo(-5, -4);
        path.lineTo(0, -9);
        path.lineTo(5, -4);
        path.moveTo(-8, 1);
        path.lineTo(-8, 8);
        path.lineTo(8, 8);
        path.lineTo(8, 1);
    }
    p.drawPath(path);
}
