#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>
#include <vector>

class QWidget;

namespace test {

// One run of text as a view handed it to the painter: where it stands on the screen, the pen it
// was drawn with (opacity applied to its alpha) and its font scaled to device pixels.
struct PaintedText {
    QString text;
    QRectF box;
    QColor pen;
    double pixelSize = 0;
    double capHeight = 0;
};

// A paint device that draws nothing and keeps every text item painted on it. Rendering a widget
// tree onto it and onto an image gives each text's colour, size and place next to the pixels
// around it, so a check can judge what the guest sees without the views reporting anything.
class TextPaintRecorder : public QPaintDevice {
public:
    explicit TextPaintRecorder(QSize size);
    ~TextPaintRecorder() override;

    QPaintEngine* paintEngine() const override;
    const std::vector<PaintedText>& texts() const;

    // Renders `root` (graphics effects set aside, since they paint their widgets into pictures of
    // their own) and answers its texts.
    static std::vector<PaintedText> record(QWidget* root);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize size_;
    std::unique_ptr<Engine> engine_;
};

// How a painted text reads on its ground in a rendered picture of the same screen.
struct TextOnGround {
    bool visible = false; // false: covered or clipped away, nothing of it reached the picture
    QColor text;          // the pen over the ground where the pen is see-through
    QColor ground;        // the commonest colour among the box's pixels far from the pen
    double contrast = 1;
};
TextOnGround judge(const QImage& picture, const PaintedText& painted);

} // namespace test
