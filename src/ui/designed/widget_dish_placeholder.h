#pragma once

#include <QWidget>

class DesignImageView;

// The stand-in picture of a dish without its own image: the design's "dish_placeholder", else
// the packaged dish stub.
class WidgetDishPlaceholder : public QWidget {
public:
    explicit WidgetDishPlaceholder(double width, QWidget* parent = nullptr);

    DesignImageView* image() const { return image_; }
    QSize sizeHint() const override;

private:
    double width_;
    DesignImageView* image_;
};
