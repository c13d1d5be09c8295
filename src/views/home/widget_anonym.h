#pragma once

#include "views/home/widget_loyalty_panel.h"

// Loyalty panel of an anonymous guest: the invitation to join the loyalty programme.
class WidgetAnonym : public WidgetLoyaltyPanel {
public:
    using WidgetLoyaltyPanel::WidgetLoyaltyPanel;

protected:
    void paintEvent(QPaintEvent* event) override;
};
