#pragma once

#include "app/models/app_context.h"
#include "views/order/widget_order_item.h"

#include <QColor>
#include <QCoroTask>
#include <QFont>
#include <QWidget>

class WidgetAppIcon;
class WidgetOrderList;
class WidgetOrderLoyalty;
class WidgetOrderSummary;

// Colours and the title font of the order panel under the design in force; taken on every
// refresh, which the home screen runs after each design or scale change.
struct WidgetOrderStyle {
    QColor panelColor;
    QColor titleBarColor;
    QColor titleColor; // the title text and the service icons
    QFont titleFont;

    static WidgetOrderStyle current();
};

// The right-hand panel of the main layout: the title bar with the order number (and the hidden
// service buttons), the positions, the loyalty tiles and the summary.
class WidgetOrder : public QWidget {
public:
    explicit WidgetOrder(QWidget* parent = nullptr);

    void setShowServiceButtons(bool show);
    bool showServiceButtons() const { return showServiceButtons_; }

    // Rebuilds from the current order and design: resets the price-width pass and, unless the
    // context is still the one the panel was shown with, scrolls the list to its end after the
    // next frame.
    void refresh();

    // "Заказ 1048": the title text in force.
    QString titleText() const;
    const Order& order() const { return order_; }
    WidgetOrderList* list() const { return list_; }
    WidgetOrderLoyalty* loyalty() const { return loyalty_; }
    WidgetOrderSummary* summary() const { return summary_; }
    WidgetAppIcon* settingsButton() const { return settings_; }
    WidgetAppIcon* debugButton() const { return debug_; }
    const WidgetOrderItemPriceWidthController& priceWidthController() const { return priceWidth_; }
    QRect titleBarRect() const;

    // The settings button: the PIN first when one is set, then pairing when the display was never
    // paired, otherwise the link status.
    QCoro::Task<> onTapSettings();
    // The debug button: the debug screen, sliding in.
    QCoro::Task<> onTapDebug();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    bool showServiceButtons_ = false;
    WidgetOrderStyle style_;
    Order order_;
    WidgetOrderItemPriceWidthController priceWidth_;
    WidgetOrderList* list_;
    WidgetOrderLoyalty* loyalty_;
    WidgetOrderSummary* summary_;
    WidgetAppIcon* debug_;
    WidgetAppIcon* settings_;
    // The context the panel was shown with; the list scrolls only for later ones.
    quint64 shownRevision_ = 0;
};
