#pragma once

#include "ui/designed/busy_tap.h"
#include "ui/designed/designed_style.h"
#include "ui/designed/widget_app_button.h"

#include <QColor>
#include <QWidget>

class HapticWidget;

// The designed outlined button: a 1-unit border, text in the given colour, the same busy rule
// as the main button (it has no disabled state).
class WidgetAppButtonSecondary : public QWidget {
public:
    using Action = BusyTap::Action;

    WidgetAppButtonSecondary(QString secondaryButtonText, QColor borderColor, QColor textColor, double height,
                             Action onTap, QWidget* parent = nullptr);

    QString text() const { return text_; }
    bool isBusy() const { return busy_.isBusy(); }
    QCoro::Task<> press();
    HapticWidget* haptic() const { return haptic_; }

    QSize sizeHint() const override;

private:
    class Surface;

    QString text_;
    QColor borderColor_;
    QColor textColor_;
    double height_;
    Action onTap_;
    BusyTap busy_;
    HapticWidget* haptic_;
    // Its text and corners are the main button's.
    DesignedStyle<WidgetAppButtonStyle> style_;
};
