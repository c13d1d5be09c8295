#pragma once

#include "ui/designed/designed_style.h"

#include <QColor>
#include <QWidget>
#include <optional>

// How the page asks the platform to draw its system bars (ignored where there are none).
struct SystemBarStyle {
    bool lightStatusIcons = false;
    QColor navigationBarColor;
};

// The page frame's system bar colour under the design in force.
struct WidgetAppScaffoldStyle {
    QColor navigationBarColor;

    static WidgetAppScaffoldStyle current();
};

// The page frame: the body on a background colour.
class WidgetAppScaffold : public QWidget {
public:
    WidgetAppScaffold(QWidget* body, QColor backgroundColor,
                      std::optional<QColor> statusBarColor = std::nullopt, bool applySystemBarStyle = false,
                      QWidget* parent = nullptr);

    QWidget* body() const { return body_; }
    // The page follows the design: its background changes with the preset.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }
    // The declared bar style, when the page applies one.
    std::optional<SystemBarStyle> systemBarStyle() const;
    // (relative luminance + 0.05)^2 > 0.0525
    static bool isLightColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* body_;
    QColor backgroundColor_;
    std::optional<QColor> statusBarColor_;
    bool applySystemBarStyle_;
    DesignedStyle<WidgetAppScaffoldStyle> style_;
};
