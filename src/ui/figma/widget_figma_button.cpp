/*
 * Paints a round button 36 pixels wide, darker while pressed, with a glyph made of strokes around
 * its centre.
 */
#include "ui/figma/widget_figma_button.h"

#include <QPainter>
#include <QPainterPath>

WidgetFigmaButton::WidgetFigmaButton(Glyph glyph, QWidget* parent)
    : QAbstractButton(parent)
    , glyph_(glyph) {
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void WidgetFigmaButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, isDown() ? 90 : 51));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    p.translate(width() / 2.0, height() / 2.0);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (glyph_) {
    case Glyph::arrowUp:
    case Glyph::arrowDown: {
        // y grows downwards, so 1 puts the arrow's tip at y = 7, and -1 mirrors it to y = -7.
        const double s = glyph_ == Glyph::arrowUp ? -1 : 1;
        path.moveTo(0, -7 * s);
        path.lineTo(0, 7 * s);
        path.moveTo(-6, 1 * s);
        path.lineTo(0, 7 * s);
        path.lineTo(6, 1 * s);
        break;
    }
    case Glyph::plus:
        path.moveTo(0, -7);
        path.lineTo(0, 7);
        // A plus is this upright stroke and the minus's level one.
        [[fallthrough]];
    case Glyph::minus:
        path.moveTo(-7, 0);
        path.lineTo(7, 0);
        break;
    }
    p.drawPath(path);
}
