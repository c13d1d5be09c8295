/*
 * One button class with three looks, chosen by the kind given at construction. The kind fixes the
 * font, size policy and padding, and paintEvent picks the ground and ink from it together with the
 * pressed, hovered, focused and selected states. Selection is separate from clicking: it changes
 * through setSelected alone.
 */
#include "views/debug/debug_button.h"

#include "views/debug/debug_screen_style.h"

#include <QPainter>
#include <QPainterPath>

namespace {
int textSize(DebugButton::Kind kind) {
    switch (kind) {
    case DebugButton::Kind::flat:
        return 18;
    case DebugButton::Kind::filled:
        return 30;
    case DebugButton::Kind::choice:
        return 16;
    }
    // Reached only by a value outside the enumerators; the compiler still wants a return here.
    return 18;
}
} // namespace

DebugButton::DebugButton(const QString& text, Kind kind, QWidget* parent)
    : QAbstractButton(parent)
    , kind_(kind) {
    setText(text);
    setFont(DebugScreenStyle::font(textSize(kind), kind == Kind::filled ? QFont::Medium : QFont::Normal));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The filled kind stretches to the width it is given, while the others keep to their size
    // hint.
    setSizePolicy(kind == Kind::filled ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DebugButton::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

// Shared by sizeHint and paintEvent, so the text gets just the room that was asked for it.
QMargins DebugButton::padding() const {
    switch (kind_) {
    case Kind::flat:
        return {12, 8, 12, 8};
    case Kind::filled:
        return {24, 12, 24, 12};
    case Kind::choice:
        return {16, 6, 16, 6};
    }
    return {};
}

QSize DebugButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins pad = padding();
    // A choice whose text is 50 wide asks for 50 + 16 + 16 = 82.
    return {metrics.horizontalAdvance(text()) + pad.left() + pad.right(),
            metrics.height() + pad.top() + pad.bottom()};
}

void DebugButton::enterEvent(QEnterEvent* event) {
    // Kept by hand because the paint code reads it; each change needs a repaint to show.
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DebugButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DebugButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = DebugScreenStyle::accent;
    QColor ground = Qt::transparent;
    // The white ink holds for the filled and choice kinds; flat replaces it with the accent.
    QColor ink = DebugScreenStyle::text;
    switch (kind_) {
    case Kind::flat:
        ink = accent;
        if (isDown())
            ground = QColor(accent.red(), accent.green(), accent.blue(), 50);
        else if (hovered_ || hasFocus())
            ground = QColor(accent.red(), accent.green(), accent.blue(), 24);
        break;
    case Kind::filled:
        ground = isDown() ? accent.darker(125) : (hovered_ ? accent.lighter(110) : accent);
        break;
    case Kind::choice:
        // Selection comes first, so a selected choice looks the same whether pressed, hovered or
        // focused.
        if (selected_)
            ground = accent;
        else if (isDown())
            ground = QColor(255, 255, 255, 40);
        else if (hovered_ || hasFocus())
            ground = QColor(255, 255, 255, 20);
        break;
    }
    // The transparent default has alpha 0, so an idle flat or unselected button draws only its
    // text.
    if (ground.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(shape, ground);
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(rect().marginsRemoved(padding()), Qt::AlignCenter, text());
}
