#pragma once

#include "app/libs/zorvan_core/models/text_style.h"
#include "ui/designed/busy_tap.h"
#include "ui/designed/designed_style.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class HapticWidget;

// Text, colours and corners of the designed buttons under the design in force; the outlined
// button takes its text and corners from here too.
struct WidgetAppButtonStyle {
    TextStyle textStyle; // before scaling to the display
    QColor backgroundColor;
    QColor disabledBackgroundColor;
    QColor textColor;
    QColor disabledTextColor;
    double cornerRadius = 0;
    double borderWidth = 1;
    // What covers the button while it is disabled, if anything.
    std::optional<QColor> disabledVeil;

    static WidgetAppButtonStyle current();
};

// The designed main button: preset colours, optional text, a haptic shrink on every tap, and an
// asynchronous action that runs only when the button is enabled and not already busy.
class WidgetAppButton : public QWidget {
public:
    using Action = BusyTap::Action;

    WidgetAppButton(QString text, Action onTap, double height, bool isEnabled = true,
                    QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setButtonEnabled(bool isEnabled);
    bool isButtonEnabled() const { return isEnabled_; }
    bool isBusy() const { return busy_.isBusy(); }

    // What a tap does once the haptic shrink bottoms out; a failing action reaches the awaiter.
    QCoro::Task<> press();
    HapticWidget* haptic() const { return haptic_; }

    // Colours and radius in force under the current design (enabled state as set).
    QColor backgroundColor() const;
    QColor textColor() const;
    static double cornerRadius();
    bool hasDisabledVeil() const { return disabledVeil().has_value(); }
    // What covers the button while it is disabled, if anything.
    std::optional<QColor> disabledVeil() const;

    QSize sizeHint() const override;

private:
    class Surface;

    QString text_;
    Action onTap_;
    double height_;
    bool isEnabled_;
    BusyTap busy_;
    HapticWidget* haptic_;
    Surface* surface_;
    DesignedStyle<WidgetAppButtonStyle> style_;
};
