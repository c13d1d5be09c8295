/*
 * Lays the filter names out as wrapping rows of rounded chips, coloured by filter state, and turns
 * mouse presses into tap and long-tap callbacks. rects_ holds one rectangle per name in the order
 * of filters_.filters(), so an index found by a hit test also selects the name. It is recomputed
 * when the style or the width changes, and both painting and hit tests read it.
 */
#include "ui/debug/screen_logs_chips.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

ScreenLogsChips::ScreenLogsChips(const ScreenLogsFilters& filters, QWidget* parent)
    : QWidget(parent)
    , filters_(filters)
    , press_(this) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets the parent layout ask heightForWidth, since a narrower row wraps into more lines and
    // needs more height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    applyStyle(style_);
}

// The star is for display only; the callbacks still receive the empty name.
QString ScreenLogsChips::label(const QString& name) {
    return name.isEmpty() ? QStringLiteral("*") : name;
}

void ScreenLogsChips::applyStyle(const ScreenLogsStyle& style) {
    style_ = style;
    rects_ = layoutFor(width());
    // Another font can wrap the chips differently, so the parent layout must ask for the height
    // again.
    updateGeometry();
    update();
}

std::vector<QRect> ScreenLogsChips::layoutFor(int width) const {
    const QFontMetrics metrics(style_.chip);
    std::vector<QRect> rects;
    int x = 0;
    int y = 0;
    for (const QString& name : filters_.filters()) {
        const int chipWidth = metrics.horizontalAdvance(label(name)) + 2 * style_.chipPadding;
        // With width 200, spacing 10, height 30 and chips of 90, 80 and 60, the second ends at 180
        // and fits; the third would end at 250 and moves to x 0, y 40. The x > 0 test keeps an
        // overlong first chip from leaving an empty row above it.
        if (x > 0 && x + chipWidth > width) {
            x = 0;
            y += style_.chipHeight + style_.chipSpacing;
        }
        rects.emplace_back(x, y, chipWidth, style_.chipHeight);
        x += chipWidth + style_.chipSpacing;
    }
    return rects;
}

int ScreenLogsChips::heightForWidth(int width) const {
    const auto rects = layoutFor(width);
    // QRect::bottom() is the last row inside the rectangle: a chip at y 40 with height 30 has
    // bottom 69, giving a height of 70.
    return rects.empty() ? 0 : rects.back().bottom() + 1;
}

QSize ScreenLogsChips::sizeHint() const {
    return {width() > 0 ? width() : 400, heightForWidth(width() > 0 ? width() : 400)};
}

QSize ScreenLogsChips::minimumSizeHint() const {
    return {0, heightForWidth(width())};
}

QRect ScreenLogsChips::chipRect(const QString& name) const {
    const qsizetype index = filters_.filters().indexOf(name);
    // An unknown name has index -1 and yields a null rectangle.
    return index >= 0 && index < qsizetype(rects_.size()) ? rects_[index] : QRect();
}

void ScreenLogsChips::resizeEvent(QResizeEvent*) {
    rects_ = layoutFor(width());
}

void ScreenLogsChips::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(style_.chip);
    const QStringList& names = filters_.filters();
    for (qsizetype i = 0; i < names.size() && i < qsizetype(rects_.size()); ++i) {
        // Half a pixel inward keeps the one-pixel outline within the chip's rectangle.
        const QRectF chip = QRectF(rects_[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = chip.height() / 2;
        switch (filters_.stateOf(names[i])) {
        case ScreenLogsFilters::State::included:
            p.setPen(Qt::NoPen);
            p.setBrush(ScreenLogsItems::green);
            break;
        case ScreenLogsFilters::State::excluded:
            p.setPen(Qt::NoPen);
            p.setBrush(ScreenLogsItems::red);
            break;
        case ScreenLogsFilters::State::neutral:
            p.setPen(QPen(style_.outline, 1));
            p.setBrush(Qt::NoBrush);
            break;
        }
        p.drawRoundedRect(chip, radius, radius);
        p.setPen(style_.textColor);
        p.drawText(chip, Qt::AlignCenter, label(names[i]));
    }
}

int ScreenLogsChips::chipAt(QPoint point) const {
    for (size_t i = 0; i < rects_.size(); ++i)
        if (rects_[i].contains(point))
            return int(i);
    return -1;
}

void ScreenLogsChips::mousePressEvent(QMouseEvent* event) {
    const int chip = chipAt(event->position().toPoint());
    if (chip < 0)
        return;
    // The long press fires later, so it captures the name itself and not an index.
    const QString name = filters_.filters().at(chip);
    const auto longPress = [this, name] {
        if (onLongTap_)
            onLongTap_(name);
    };
    if (press_.press(*event, longPress))
        pressedChip_ = chip;
}

void ScreenLogsChips::mouseMoveEvent(QMouseEvent* event) {
    press_.move(event->globalPosition().toPoint());
}

void ScreenLogsChips::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int chip = std::exchange(pressedChip_, -1);
    // release() comes first so that it is called even when no chip was pressed. A tap counts only
    // if the button goes up over the chip where it went down; sliding to a neighbour or into a gap
    // cancels it.
    if (press_.release() && chip >= 0 && chip == chipAt(event->position().toPoint()) && onTap_)
        onTap_(filters_.filters().at(chip));
}
