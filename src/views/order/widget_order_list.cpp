#include "views/order/widget_order_list.h"

#include "app/libs/extensions/extensions.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <tuple>

WidgetOrderList::WidgetOrderList(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    scrollAnimation_.setDuration(100);
    scrollAnimation_.setEasingCurve(QEasingCurve::InBounce);
    connect(&scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setScrollOffset(value.toDouble()); });
}

void WidgetOrderList::setOrderItems(const QList<OrderItem>& items,
                                    WidgetOrderItemPriceWidthController& controller) {
    controller_ = &controller;
    style_ = OrderItemStyle::current();
    style_.texts = texts_;
    items_.clear();
    items_.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        items_.emplace_back(items[i], i == 0, i == items.size() - 1);
    laidOut_ = false;
    // The pass expects exactly the cells that are laid out, so that it completes once all of them
    // are measured, and only then.
    std::vector<std::vector<WidgetOrderItem::AmountCell>> cells;
    cells.reserve(items_.size());
    int expected = 0;
    for (const WidgetOrderItem& item : items_) {
        cells.push_back(item.amountCells(style_));
        expected += int(cells.back().size());
    }
    controller.setExpectedCount(expected);
    // The pass may complete here, and its completion lays the list out already.
    for (const auto& itemCells : cells)
        WidgetOrderItem::measure(itemCells, controller, style_);
    if (!laidOut_)
        relayout();
}

void WidgetOrderList::relayout() {
    laidOut_ = true;
    const double cellMinWidth = controller_ ? controller_->minCellWidth() : 0;
    tops_.resize(items_.size());
    double y = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i > 0)
            y += style_.dividerThickness;
        tops_[i] = y;
        y += items_[i].layout(width(), style_, cellMinWidth);
    }
    contentHeight_ = y;
    setScrollOffset(offset_);
    update();
}

double WidgetOrderList::maxScrollOffset() const {
    return qMax(0.0, contentHeight_ - height());
}

void WidgetOrderList::setScrollOffset(double offset) {
    const double clamped = qBound(0.0, offset, maxScrollOffset());
    if (clamped == offset_)
        return;
    offset_ = clamped;
    update();
}

void WidgetOrderList::scheduleScrollToEnd() {
    if (scrollPending_)
        return;
    scrollPending_ = true;
    // After the next frame: the new positions must be laid out before the end is known.
    QTimer::singleShot(0, this, [this] {
        scrollPending_ = false;
        animateScrollTo(maxScrollOffset());
    });
}

void WidgetOrderList::animateScrollTo(double offset) {
    scrollAnimation_.stop();
    if (qFuzzyCompare(offset + 1, offset_ + 1))
        return;
    scrollAnimation_.setStartValue(offset_);
    scrollAnimation_.setEndValue(offset);
    scrollAnimation_.start();
}

void WidgetOrderList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

double WidgetOrderList::topFadeHeight() const {
    // Grows with the first pixels scrolled, so that the cue comes in smoothly.
    return qMin(offset_, ext::h(40));
}

std::pair<size_t, size_t> WidgetOrderList::paintPositions(QPainter& painter, const QRect& area) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(area);
    const double top = offset_ + area.top();
    const double bottom = offset_ + area.bottom() + 1;
    // The first position that reaches into view; positions are in content order.
    auto first = std::upper_bound(tops_.begin(), tops_.end(), top);
    const size_t from = first == tops_.begin() ? 0 : size_t(first - tops_.begin()) - 1;
    size_t index = from;
    for (; index < items_.size() && tops_[index] < bottom; ++index) {
        const double y = tops_[index] - offset_;
        if (index > 0)
            painter.fillRect(QRectF(0, y - style_.dividerThickness, width(), style_.dividerThickness),
                             style_.dividerColor);
        items_[index].paint(painter, QPointF(0, y));
    }
    return {from, index};
}

void WidgetOrderList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    const double fade = topFadeHeight();
    const QRect band = QRect(0, 0, width(), qCeil(fade)).intersected(dirty);
    if (band.isEmpty()) {
        const auto [from, to] = paintPositions(painter, dirty);
        lastPaintedCount_ = int(to - from);
        return;
    }
    // Positions lie above the view: the top edge fades the content into whatever lies beneath the
    // list (the panel's ground). The band is painted into a layer whose opacity runs from none at
    // the edge to full at the band's foot; the rest is painted as it is.
    const QRect rest = dirty.intersected(QRect(0, band.bottom() + 1, width(), height()));
    size_t from = items_.size();
    size_t to = 0;
    if (!rest.isEmpty())
        std::tie(from, to) = paintPositions(painter, rest);
    const double ratio = devicePixelRatioF();
    QImage layer((QSizeF(band.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.translate(-band.topLeft());
        const auto [bandFrom, bandTo] = paintPositions(layerPainter, band);
        from = qMin(from, bandFrom);
        to = qMax(to, bandTo);
        layerPainter.setClipping(false);
        layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient opacity(0, 0, 0, fade);
        opacity.setColorAt(0, QColor(0, 0, 0, 0));
        opacity.setColorAt(1, QColor(0, 0, 0, 255));
        layerPainter.fillRect(band, opacity);
    }
    painter.setClipRect(band);
    painter.drawImage(band.topLeft(), layer);
    lastPaintedCount_ = to > from ? int(to - from) : 0;
}

void WidgetOrderList::wheelEvent(QWheelEvent* event) {
    scrollAnimation_.stop();
    const QPoint pixels = event->pixelDelta();
    const double delta =
        !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * 3 * fontMetrics().height();
    setScrollOffset(offset_ - delta);
    event->accept();
}

void WidgetOrderList::mousePressEvent(QMouseEvent* event) {
    scrollAnimation_.stop();
    dragY_ = event->position().y();
    event->accept();
}

void WidgetOrderList::mouseMoveEvent(QMouseEvent* event) {
    if (!dragY_)
        return;
    const double y = event->position().y();
    setScrollOffset(offset_ + (*dragY_ - y));
    dragY_ = y;
    event->accept();
}

void WidgetOrderList::mouseReleaseEvent(QMouseEvent* event) {
    dragY_.reset();
    event->ignore();
}

void WidgetOrderList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The double tap belongs to the home screen (it shows the service buttons).
    event->ignore();
}
