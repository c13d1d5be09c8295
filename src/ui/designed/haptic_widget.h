#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <functional>

// Wraps a view so that a tap shrinks it to 95 % and back before the tap action runs. The whole
// area takes the touches, transparent parts included.
class HapticWidget : public QWidget {
public:
    static constexpr double shrink = 0.05;

    HapticWidget(QWidget* child, std::function<void()> onTap, QWidget* parent = nullptr);

    void setOnPressStart(std::function<void()> action) { onPressStart_ = std::move(action); }
    void setOnPressEnd(std::function<void()> action) { onPressEnd_ = std::move(action); }
    void setOnTap(std::function<void()> action) { onTap_ = std::move(action); }

    // Plays the shrink, then (while it springs back) calls the tap action.
    void tap();
    // The factor the child is drawn at: 1 at rest, 0.95 at the bottom of a tap.
    double scale() const;
    QWidget* child() const { return child_; }
    QVariantAnimation& animation() { return animation_; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChild();

    QWidget* child_;
    std::function<void()> onTap_;
    std::function<void()> onPressStart_;
    std::function<void()> onPressEnd_;
    QVariantAnimation animation_;
};
