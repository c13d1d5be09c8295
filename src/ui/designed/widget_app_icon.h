#pragma once

#include "ui/designed/designed_style.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

// The colour of an icon that was given none, under the design in force.
struct WidgetAppIconStyle {
    QColor color;

    static WidgetAppIconStyle current();
};

// An SVG asset painted in one colour (its shape filled with the colour) at a given width.
class WidgetAppIcon : public QWidget {
public:
    WidgetAppIcon(QString assetPath, double width, std::optional<QColor> color = std::nullopt,
                  std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    // Repaints only for a new colour: callers set it on every refresh.
    void setColor(std::optional<QColor> color) {
        if (color == color_)
            return;
        color_ = std::move(color);
        update();
    }
    QColor effectiveColor() const;
    // The tinted picture at the given pixel size; null when the asset cannot be drawn.
    QImage render(const QSize& size) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString assetPath_;
    double width_;
    std::optional<QColor> color_;
    std::function<void()> onTap_;
    // The last picture drawn: reading and rendering the SVG at every paint costs more than the
    // paint itself, and icons are repainted whenever something moves beneath them.
    QImage shown_;
    QColor shownColor_;
    DesignedStyle<WidgetAppIconStyle> style_;
};
