/*
 * Paints a box with a soft highlight that runs from left to right without end. An animation
 * supplies the highlight's position as a fraction of the width, each new value asks for a repaint,
 * and paintEvent() builds the gradient around that position. Showing and hiding the widget start
 * and stop the animation.
 */
#include "ui/designed/widget_shimmer_placeholder.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"

#include <QLinearGradient>
#include <QPainter>

WidgetShimmerPlaceholderStyle WidgetShimmerPlaceholderStyle::current() {
    const QColor color = configSwitch([](const DesignConfigBasic& c) { return c.colorBasicD8D8D8; },
                                      [](const DesignConfigClassic& c) { return c.colorBasicD8D8D8; },
                                      [](const DesignConfigModern& c) { return c.colorBasicD0D0D0; });
    // Both colours start equal and differ only in alpha, so the highlight is the same tone,
    // denser.
    WidgetShimmerPlaceholderStyle style{color, color};
    style.baseColor.setAlpha(77);
    style.highlightColor.setAlpha(153);
    return style;
}

WidgetShimmerPlaceholder::WidgetShimmerPlaceholder(double height, QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The fraction is dropped: 47.9 gives 47.
    setFixedHeight(static_cast<int>(height));
    // The range overshoots the box on both sides. The band reaches 0.3 of the width each way, so
    // it starts wholly left of the box (-0.2) and ends wholly right of it (1.2), and the jump
    // between loops is not seen.
    sweep_.setStartValue(-0.5);
    sweep_.setEndValue(1.5);
    sweep_.setDuration(1500);
    sweep_.setLoopCount(-1);
    connect(&sweep_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// Sweeps only while shown: a hidden shimmer would still wake the UI thread at every frame.
void WidgetShimmerPlaceholder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (sweep_.state() != QAbstractAnimation::Running)
        sweep_.start();
}

void WidgetShimmerPlaceholder::hideEvent(QHideEvent* event) {
    sweep_.stop();
    QWidget::hideEvent(event);
}

QColor WidgetShimmerPlaceholder::baseColor() {
    return WidgetShimmerPlaceholderStyle::current().baseColor;
}

QColor WidgetShimmerPlaceholder::highlightColor() {
    return WidgetShimmerPlaceholderStyle::current().highlightColor;
}

void WidgetShimmerPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // At a width of 200 and a value of 0.5 the band is centred on 100 and runs from 40 to 160;
    // beyond its ends the gradient continues in the base colour.
    const double at = sweep_.currentValue().toDouble() * width();
    QLinearGradient gradient(at - width() * 0.3, 0, at + width() * 0.3, 0);
    const WidgetShimmerPlaceholderStyle& style = style_.get();
    gradient.setColorAt(0, style.baseColor);
    gradient.setColorAt(0.5, style.highlightColor);
    gradient.setColorAt(1, style.baseColor);
    p.fillRect(rect(), gradient);
}
