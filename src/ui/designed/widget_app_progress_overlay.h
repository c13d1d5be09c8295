#pragma once

#include "ui/designed/designed_style.h"

#include <QColor>
#include <QWidget>

// The overlay's dimmed background under the design in force.
struct WidgetAppProgressOverlayStyle {
    QColor backgroundColor;

    static WidgetAppProgressOverlayStyle current();
};

// The application's progress overlay content: the designed indicator centred on the brand's
// "preloader_tone", or without one on the preset's veil (black at 40 %, classic its super-dark
// colour at 80 %). Installed as the overlay builder.
class WidgetAppProgressOverlay : public QWidget {
public:
    explicit WidgetAppProgressOverlay(QWidget* parent = nullptr);

    static QColor backgroundColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignedStyle<WidgetAppProgressOverlayStyle> style_;
};
