#pragma once

#include "ui/designed/designed_style.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// The shimmer's colours under the design in force: the preset colour at 30 % (base) and 60 %
// (highlight).
struct WidgetShimmerPlaceholderStyle {
    QColor baseColor;
    QColor highlightColor;

    static WidgetShimmerPlaceholderStyle current();
};

// A full-width box that shimmers while its content loads.
class WidgetShimmerPlaceholder : public QWidget {
public:
    explicit WidgetShimmerPlaceholder(double height, QWidget* parent = nullptr);

    static QColor baseColor();
    static QColor highlightColor();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation sweep_;
    DesignedStyle<WidgetShimmerPlaceholderStyle> style_;
};
