/*
 * Covers its area with a tone or veil and centres a progress indicator on it. The widget paints
 * only the background, from its held style; the indicator is a child that runs its own frames.
 */
#include "ui/designed/widget_app_progress_overlay.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "ui/designed/widget_app_progress_indicator.h"

#include <QPainter>
#include <QVBoxLayout>

WidgetAppProgressOverlay::WidgetAppProgressOverlay(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // The alignment keeps the indicator at its size hint; without it the layout would stretch it
    // over the overlay.
    layout->addWidget(new WidgetAppProgressIndicator(this), 0, Qt::AlignCenter);
}

WidgetAppProgressOverlayStyle WidgetAppProgressOverlayStyle::current() {
    // The brand's own tone first; without it the preset's veil.
    if (const auto& tone = di<ServiceZorvanDesign>()->designConfig().preloaderTone)
        return {*tone};
    return {configSwitch([](const DesignConfigBasic&) { return QColor(0, 0, 0, 102); },
                         [](const DesignConfigClassic& c) {
                             QColor veil = c.colorSuperDark303030;
                             // Replaces whatever alpha the preset colour had: 204 of 255 is 80 %.
                             veil.setAlpha(204);
                             return veil;
                         },
                         [](const DesignConfigModern&) { return QColor(0, 0, 0, 102); })};
}

QColor WidgetAppProgressOverlay::backgroundColor() {
    // Works without an overlay instance by reading the design anew at each call.
    return WidgetAppProgressOverlayStyle::current().backgroundColor;
}

void WidgetAppProgressOverlay::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), style_->backgroundColor);
}
