#pragma once

#include "ui/designed/designed_style.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// How the indicator's dots look under the design in force.
struct WidgetAppProgressIndicatorStyle {
    QColor dotColor;
    bool roundDots = true; // square ones otherwise

    static WidgetAppProgressIndicatorStyle current();
};

// The designed waiting indicator: the brand's preloader file when one is configured and was
// preloaded, otherwise four dots turning once a second.
class WidgetAppProgressIndicator : public QWidget {
public:
    enum class Kind { dots, image, svg, empty };

    explicit WidgetAppProgressIndicator(QWidget* parent = nullptr);

    // What the design in force asks for, and the asset path when it names a file.
    static Kind kind(QString* assetPath = nullptr);
    double angle() const; // radians

    // The solid colour the indicator sits on. With one, it paints that colour under the dots and
    // counts as opaque, so a frame repaints the indicator alone instead of every view beneath it.
    void setGround(const QColor& ground);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintDots(QPainter& painter);

    // Twenty frames a second: the dots step 18 degrees a frame and make the same picture every
    // quarter turn, so the turn still reads as continuous, at a third of the work of the animation
    // clock's sixty; the card it turns on is the only motion on the screen then.
    static constexpr int kFrameMs = 50;
    QTimer frames_;
    QElapsedTimer clock_;
    QColor ground_;
    // Taken once per design change, not at each of the thirty frames a second.
    DesignedStyle<WidgetAppProgressIndicatorStyle> style_;
};
