#include "ui/designed/widget_app_divider.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"

#include <QPainter>
#include <cmath>

WidgetAppDivider::WidgetAppDivider(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options)) {
    if (options_.vertical)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WidgetAppDivider::setColor(std::optional<QColor> color) {
    options_.color = std::move(color);
    update();
}

QColor WidgetAppDivider::effectiveColor() const {
    return options_.color ? *options_.color : designColor(options_.strong);
}

QColor WidgetAppDivider::designColor(bool strong) {
    return configSwitch(
        [](const DesignConfigBasic& c) { return c.colorBasicD8D8D8; },
        [](const DesignConfigClassic& c) { return c.colorSecondary625225; },
        [strong](const DesignConfigModern& c) { return strong ? c.colorBasic202020 : c.colorBasicD0D0D0; });
}

double WidgetAppDivider::effectiveThickness() const {
    return options_.thickness.value_or(dividerSize());
}

QSize WidgetAppDivider::sizeHint() const {
    const int t = std::max(1, static_cast<int>(std::ceil(effectiveThickness())));
    const QMargins& m = options_.margin;
    return options_.vertical ? QSize(t + m.left() + m.right(), 1) : QSize(1, t + m.top() + m.bottom());
}

void WidgetAppDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(options_.margin));
    const double t = effectiveThickness();
    const QRectF line = options_.vertical ? QRectF(area.left(), area.top(), t, area.height())
                                          : QRectF(area.left(), area.top(), area.width(), t);
    p.fillRect(line, effectiveColor());
}
