#pragma once

#include "views/order/widget_order_item.h"

#include <QVariantAnimation>
#include <QWidget>
#include <utility>
#include <vector>

// The scrolling list of positions with a divider between neighbours. Positions are laid out as
// plain data and only those in view are painted, so a long order costs little per frame.
// Scrolling clamps at both ends (no bounce); wheel and drag scroll it.
class WidgetOrderList : public QWidget {
public:
    explicit WidgetOrderList(QWidget* parent = nullptr);

    // Takes the positions, measures their amount cells through the controller and lays them out.
    void setOrderItems(const QList<OrderItem>& items, WidgetOrderItemPriceWidthController& controller);
    // Lays the positions out again (the controller's pass completed, or the width changed).
    void relayout();

    // Scrolls to the end after the next frame, animated over 100 ms.
    void scheduleScrollToEnd();
    void setScrollOffset(double offset);
    double scrollOffset() const { return offset_; }
    double maxScrollOffset() const;
    double contentHeight() const { return contentHeight_; }
    const QVariantAnimation& scrollAnimation() const { return scrollAnimation_; }

    const std::vector<WidgetOrderItem>& items() const { return items_; }
    // Positions painted by the last paint (those in view).
    int lastPaintedCount() const { return lastPaintedCount_; }
    // Height of the band at the top edge where the content fades into the ground, showing that
    // positions lie above the view; none while the first position is in view.
    double topFadeHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void animateScrollTo(double offset);
    // Paints the positions reaching into `area`; answers the range of their indices.
    std::pair<size_t, size_t> paintPositions(QPainter& painter, const QRect& area) const;

    std::vector<WidgetOrderItem> items_;
    std::vector<double> tops_; // top of each position in the content
    OrderItemStyle style_;
    std::shared_ptr<TextMetricsCache> texts_ = std::make_shared<TextMetricsCache>();
    bool laidOut_ = false; // since the last setOrderItems
    WidgetOrderItemPriceWidthController* controller_ = nullptr;
    double contentHeight_ = 0;
    double offset_ = 0;
    int lastPaintedCount_ = 0;
    bool scrollPending_ = false;
    std::optional<double> dragY_;
    QVariantAnimation scrollAnimation_;
};
