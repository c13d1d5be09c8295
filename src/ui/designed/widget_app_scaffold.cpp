/*
 * Lays a body widget edge to edge over a painted background and works out which system bar look
 * suits it. The bar style is computed on request from the current colours and sent nowhere from
 * here, so a caller must ask again after a colour change.
 */
#include "ui/designed/widget_app_scaffold.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

WidgetAppScaffoldStyle WidgetAppScaffoldStyle::current() {
    return {configSwitch(
        [](const DesignConfigBasic& c) { return c.colorLight202020; },
        [](const DesignConfigClassic& c) { return isLight() ? c.colorSuperDark303030 : c.colorBasic080808; },
        [](const DesignConfigModern& c) { return c.colorBasic202020; })};
}

WidgetAppScaffold::WidgetAppScaffold(QWidget* body, QColor backgroundColor,
                                     std::optional<QColor> statusBarColor, bool applySystemBarStyle,
                                     QWidget* parent)
    : QWidget(parent)
    , body_(body)
    , backgroundColor_(std::move(backgroundColor))
    , statusBarColor_(std::move(statusBarColor))
    , applySystemBarStyle_(applySystemBarStyle) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the body a child of the scaffold, which then deletes it. A null body leaves
    // a plain coloured page.
    if (body_)
        layout->addWidget(body_);
}

void WidgetAppScaffold::setBackgroundColor(const QColor& color) {
    if (color == backgroundColor_)
        return;
    backgroundColor_ = color;
    update();
}

bool WidgetAppScaffold::isLightColor(const QColor& color) {
    // Undoes the sRGB gamma, since luminance is a weighted sum of linear channels.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    // 0.0525 is 1.05 * 0.05, the point where black and white contrast equally with the colour, at
    // a luminance near 0.18. Grey 128 gives about 0.071 and is light; grey 100 gives about 0.031
    // and is dark. Alpha plays no part.
    return (luminance + 0.05) * (luminance + 0.05) > 0.0525;
}

std::optional<SystemBarStyle> WidgetAppScaffold::systemBarStyle() const {
    if (!applySystemBarStyle_)
        return std::nullopt;
    SystemBarStyle style;
    // Without a status bar colour of its own, the page background decides.
    style.lightStatusIcons = !isLightColor(statusBarColor_.value_or(backgroundColor_));
    style.navigationBarColor = style_->navigationBarColor;
    return style;
}

void WidgetAppScaffold::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), backgroundColor_);
}
