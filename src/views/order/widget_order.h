#pragma once

#include <QWidget>

class WidgetOrderSummary;

// The open order: title bar, positions with their amounts, and the summary at the bottom.
class WidgetOrder : public QWidget {
public:
    explicit WidgetOrder(QWidget* parent = nullptr);

    void setShowServiceButtons(bool show);
    bool showServiceButtons() const { return showServiceButtons_; }

    // Takes the current order and design into the summary.
    void refresh();
    WidgetOrderSummary* summary() const { return summary_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF innerRect() const;

    bool showServiceButtons_ = false;
    WidgetOrderSummary* summary_;
    QString shownState_; // the state the contents were built for
};
