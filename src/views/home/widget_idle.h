#pragma once

#include <QWidget>

// Idle screen shown while no order is open: the brand's greeting over its promotional images.
class WidgetIdle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
