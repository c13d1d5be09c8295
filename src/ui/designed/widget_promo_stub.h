#pragma once

#include <QWidget>

class DesignImageView;

// The stand-in banner of a promotion without its own image: the design's
// "promotion_banner_placeholder", else the preset's packaged stub; bottom-centred, fitted to width.
class WidgetPromoStub : public QWidget {
public:
    explicit WidgetPromoStub(QWidget* parent = nullptr);

    DesignImageView* image() const { return image_; }

private:
    DesignImageView* image_;
};
