#pragma once

#include <QWidget>

// Bar of promotions and recommended dishes under the loyalty panel.
class WidgetPromoBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
