/*
 * Paints a switch row by hand, with a wrapped label on the left and a track with its thumb on the
 * right. QAbstractButton supplies the clicking and the checked state; the painting only reads
 * isChecked(). The same constants feed the size hint, the text width and the track, which keeps
 * label and thumb apart.
 */
#include "ui/figma/widget_figma_switch.h"

#include <QPainter>

namespace {
constexpr int rowHeight = 48;
constexpr double trackWidth = 36;
constexpr double trackHeight = 14;
constexpr double thumbRadius = 10;
const QColor accent{0xF4, 0x43, 0x36};

int switchRoom() {
    // 36 + 20 + 8 = 64: the track, half a thumb beyond either end, and a gap to the label.
    return static_cast<int>(trackWidth + 2 * thumbRadius + 8);
}
} // namespace

WidgetFigmaSwitch::WidgetFigmaSwitch(const QString& label, QWidget* parent)
    : QAbstractButton(parent) {
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(14);
    setFont(font);
    setMinimumHeight(rowHeight);
}

QSize WidgetFigmaSwitch::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()) + switchRoom(), rowHeight};
}

QRectF WidgetFigmaSwitch::trackRect() const {
    // In a row 300 wide the track runs from 254 to 290, so the thumb centred on its right end
    // reaches exactly 300.
    return {width() - thumbRadius - trackWidth, (height() - trackHeight) / 2.0, trackWidth, trackHeight};
}

void WidgetFigmaSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, width() - switchRoom(), height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());

    const QRectF track = trackRect();
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? QColor(accent.red(), accent.green(), accent.blue(), 128)
                           : QColor(255, 255, 255, 77));
    p.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);
    const QPointF centre(isChecked() ? track.right() : track.left(), track.center().y());
    p.setBrush(isChecked() ? accent : QColor(0xBD, 0xBD, 0xBD));
    p.drawEllipse(centre, thumbRadius, thumbRadius);
}
