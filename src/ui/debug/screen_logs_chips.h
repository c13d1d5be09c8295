#pragma once

#include "ui/debug/screen_logs_filters.h"
#include "ui/debug/screen_logs_long_press.h"
#include "ui/debug/screen_logs_style.h"

#include <QWidget>
#include <functional>
#include <vector>

class QMouseEvent;

// The filter names as chips that wrap over as many rows as they need: green while included, red
// while excluded, outlined otherwise. A tap and a long press (or a right click) report the name.
class ScreenLogsChips : public QWidget {
public:
    using Handler = std::function<void(const QString& name)>;

    ScreenLogsChips(const ScreenLogsFilters& filters, QWidget* parent = nullptr);

    void applyStyle(const ScreenLogsStyle& style);
    void setOnTap(Handler handler) { onTap_ = std::move(handler); }
    void setOnLongTap(Handler handler) { onLongTap_ = std::move(handler); }

    // Where the chip of the name lies; empty when there is none.
    QRect chipRect(const QString& name) const;
    // What a chip reads: the name, or a star for the empty name that matches every line.
    static QString label(const QString& name);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<QRect> layoutFor(int width) const;
    int chipAt(QPoint point) const;

    const ScreenLogsFilters& filters_;
    ScreenLogsStyle style_;
    std::vector<QRect> rects_;
    Handler onTap_;
    Handler onLongTap_;
    ScreenLogsLongPress press_;
    int pressedChip_ = -1;
};
