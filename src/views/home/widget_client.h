#pragma once

#include "views/home/widget_loyalty_panel.h"

// Loyalty panel of a known guest: greeting with the first name and the points balance.
class WidgetClient : public WidgetLoyaltyPanel {
public:
    using WidgetLoyaltyPanel::WidgetLoyaltyPanel;

protected:
    void paintEvent(QPaintEvent* event) override;
};
