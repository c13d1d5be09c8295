#pragma once

#include <QWidget>

// The open order: title bar, positions with their amounts, and the amount due.
class WidgetOrder : public QWidget {
public:
    using QWidget::QWidget;

    void setShowServiceButtons(bool show);
    bool showServiceButtons() const { return showServiceButtons_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool showServiceButtons_ = false;
};
