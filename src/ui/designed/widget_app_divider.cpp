/*
 * Paints one filled strip whose colour and thickness come from the options where given and from
 * the design otherwise. The size hint and the painting both take the thickness from
 * effectiveThickness(), so the room asked for matches the line drawn.
 */
#include "ui/designed/widget_app_divider.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"

#include <QPainter>
#include <cmath>

WidgetAppDividerStyle WidgetAppDividerStyle::current() {
    WidgetAppDividerStyle style;
    style.color = configSwitch([](const DesignConfigBasic& c) { return c.colorBasicD8D8D8; },
                               [](const DesignConfigClassic& c) { return c.colorSecondary625225; },
                               [](const DesignConfigModern& c) { return c.colorBasicD0D0D0; });
    // Only the modern design has a distinct strong colour; in the other two it equals the plain
    // one.
    style.strongColor = configSwitch([](const DesignConfigBasic& c) { return c.colorBasicD8D8D8; },
                                     [](const DesignConfigClassic& c) { return c.colorSecondary625225; },
                                     [](const DesignConfigModern& c) { return c.colorBasic202020; });
    style.thickness = dividerSize();
    return style;
}

WidgetAppDivider::WidgetAppDivider(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options)) {
    // Fixed across the line and expanding along it, so a layout stretches its length but not its
    // thickness.
    if (options_.vertical)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WidgetAppDivider::setColor(std::optional<QColor> color) {
    // An empty value drops the override and brings back the design's colour.
    options_.color = std::move(color);
    update();
}

QColor WidgetAppDivider::effectiveColor() const {
    // An explicit colour also overrides the strong flag.
    if (options_.color)
        return *options_.color;
    return options_.strong ? style_->strongColor : style_->color;
}

QColor WidgetAppDivider::designColor(bool strong) {
    const WidgetAppDividerStyle style = WidgetAppDividerStyle::current();
    return strong ? style.strongColor : style.color;
}

double WidgetAppDivider::effectiveThickness() const {
    return options_.thickness.value_or(style_->thickness);
}

QSize WidgetAppDivider::sizeHint() const {
    // Rounded up to whole pixels and never below 1: 0.5 gives 1 and 1.2 gives 2. A horizontal line
    // of thickness 1 with margins of 4 above and below asks for a height of 9.
    const int t = std::max(1, static_cast<int>(std::ceil(effectiveThickness())));
    const QMargins& m = options_.margin;
    return options_.vertical ? QSize(t + m.left() + m.right(), 1) : QSize(1, t + m.top() + m.bottom());
}

void WidgetAppDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(options_.margin));
    const double t = effectiveThickness();
    // The line lies against the top or left of the area inside the margins, so spare room falls
    // below it or to its right.
    const QRectF line = options_.vertical ? QRectF(area.left(), area.top(), t, area.height())
                                          : QRectF(area.left(), area.top(), area.width(), t);
    p.fillRect(line, effectiveColor());
}
