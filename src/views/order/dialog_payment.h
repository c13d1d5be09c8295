#pragma once

#include <QWidget>

// Card over the whole main layout while the terminal takes payment, and once the order is paid.
class DialogPayment : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
