#pragma once

#include <QWidget>

// Common frame of the loyalty panels: a rounded card of a fixed height in reference units.
class WidgetLoyaltyPanel : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintCard(const QString& title, const QString& subtitle);
};
