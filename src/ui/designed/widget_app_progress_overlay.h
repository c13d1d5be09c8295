#pragma once

#include "ui/designed/designed_style.h"

#include <QColor>
#include <QWidget>

// The overlay's dimmed background under the design in force.
struct WidgetAppProgressOverlayStyle {
    QColor backgroundColor;

    static WidgetAppProgressOverlayStyle current();
};

// The application's progress overlay content: the designed indicator centred on the preset's
// dimmed background (black at 40 %, classic #303030 at 80 %). Installed as the overlay builder.
class WidgetAppProgressOverlay : public QWidget {
public:
    explicit WidgetAppProgressOverlay(QWidget* parent = nullptr);

    static QColor backgroundColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignedStyle<WidgetAppProgressOverlayStyle> style_;
};
