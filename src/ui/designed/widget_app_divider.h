#pragma once

#include "ui/designed/designed_style.h"

#include <QColor>
#include <QMargins>
#include <QWidget>
#include <optional>

struct WidgetAppDividerOptions {
    QMargins margin;
    std::optional<QColor> color;
    std::optional<double> thickness; // the design's divider size when absent
    bool vertical = false;
    bool strong = false;
};

// The divider's colours and thickness under the design in force.
struct WidgetAppDividerStyle {
    QColor color;
    QColor strongColor; // a divider that must stand out
    double thickness = 1;

    static WidgetAppDividerStyle current();
};

// A thin filled line in the design's divider colour; horizontal unless vertical.
class WidgetAppDivider : public QWidget {
public:
    using Options = WidgetAppDividerOptions;

    explicit WidgetAppDivider(Options options = Options(), QWidget* parent = nullptr);

    void setColor(std::optional<QColor> color);
    // The colour and thickness in force under the current design.
    QColor effectiveColor() const;
    // The design's divider colour, for drawing a line like it without making a view.
    static QColor designColor(bool strong = false);
    double effectiveThickness() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options options_;
    DesignedStyle<WidgetAppDividerStyle> style_;
};
