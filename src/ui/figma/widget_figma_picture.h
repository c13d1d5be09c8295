#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// The design frame laid over the application: a fixed width, centred, moved down by the offset,
// translucent, and cut off a margin above the area's bottom. It never takes taps.
class WidgetFigmaPicture : public QWidget {
public:
    static constexpr int pictureWidth = 430;

    explicit WidgetFigmaPicture(QWidget* parent = nullptr);

    // Scaled once here, not on every paint.
    void setImage(const QImage& image);
    bool hasImage() const { return !pixmap_.isNull(); }
    void setTopOffset(double topOffset);
    void setAlpha(double alpha);
    // Space kept free of the picture at the bottom of the area.
    void setBottomMargin(int margin);

    // Where the picture is drawn, before cutting, in this widget's coordinates.
    QRectF pictureRect() const;
    // The part of the widget the picture may cover.
    QRect clipRect() const { return rect().adjusted(0, 0, 0, -bottomMargin_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage source_;
    QPixmap pixmap_;
    double topOffset_ = 0;
    double alpha_ = 0.7;
    int bottomMargin_ = 0;
};
