/*
 * Draws a scaled image centred in the widget. setImage does the costly scaling and keeps the
 * result as a pixmap, while the offset, opacity and margin setters store a value and ask for a
 * repaint that combines them.
 */
#include "ui/figma/widget_figma_picture.h"

#include <QPainter>

WidgetFigmaPicture::WidgetFigmaPicture(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void WidgetFigmaPicture::setImage(const QImage& image) {
    // QImage compares contents, so the same picture arriving again costs no second scaling.
    if (image == source_)
        return;
    source_ = image;
    if (image.isNull() || image.width() <= 0) {
        pixmap_ = QPixmap();
    } else {
        // At a ratio of 1.5 the pixmap is 645 device pixels wide and still measures 430 logical
        // ones.
        const double ratio = devicePixelRatioF();
        pixmap_ =
            QPixmap::fromImage(image.scaledToWidth(qRound(pictureWidth * ratio), Qt::SmoothTransformation));
        pixmap_.setDevicePixelRatio(ratio);
    }
    update();
}

void WidgetFigmaPicture::setTopOffset(double topOffset) {
    topOffset_ = topOffset;
    update();
}

void WidgetFigmaPicture::setAlpha(double alpha) {
    alpha_ = alpha;
    update();
}

void WidgetFigmaPicture::setBottomMargin(int margin) {
    bottomMargin_ = margin;
    update();
}

QRectF WidgetFigmaPicture::pictureRect() const {
    if (pixmap_.isNull())
        return {};
    const QSizeF size = pixmap_.deviceIndependentSize();
    // In a widget 390 wide the picture starts at x = -20, so 20 is lost on each side.
    return {(width() - size.width()) / 2.0, topOffset_, size.width(), size.height()};
}

void WidgetFigmaPicture::paintEvent(QPaintEvent*) {
    if (pixmap_.isNull())
        return;
    QPainter p(this);
    p.setClipRect(clipRect());
    p.setOpacity(alpha_);
    p.drawPixmap(pictureRect().topLeft(), pixmap_);
}
