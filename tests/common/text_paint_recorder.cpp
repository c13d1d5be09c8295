/*
 * Records the text runs a widget tree paints and measures how each one reads in a rendered
 * picture. record renders the tree through a QPainter, which drives Engine: updateState keeps the
 * current pen, brush, transform and opacity, each text becomes a PaintedText in device
 * coordinates, and filled shapes and images become covers tagged with the number of texts painted
 * before them. record then drops the texts whose middle a later cover contains. judge compares one
 * text's pen with the pixels inside its box, which it uses directly as picture coordinates.
 */
#include "common/text_paint_recorder.h"

#include "app/libs/zorvan_core/tools/color_contrast.h"

#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QHash>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QWidget>
#include <cmath>

namespace test {

class TextPaintRecorder::Engine : public QPaintEngine {
public:
    Engine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the parts flagged dirty are valid in the state, so each is copied when it changes and
    // kept for the draw calls that follow.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyPen)
            pen_ = state.pen().color();
        if (state.state() & DirtyTransform)
            transform_ = state.transform();
        if (state.state() & DirtyBrush)
            brush_ = state.brush().style();
        if (state.state() & DirtyOpacity)
            opacity_ = state.opacity();
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        if (item.text().trimmed().isEmpty())
            return;
        // The painter gives the start of the baseline, so the top lies one ascent above it:
        // baseline 100, ascent 12 and descent 3 give a box from 88 to 103.
        const QRectF logical(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        // The determinant is the factor for areas, its root the one for lengths: doubling both
        // axes gives determinant 4 and scale 2.
        const double scale = std::sqrt(std::abs(transform_.determinant()));
        const QFont font = item.font();
        // A font set in points has no pixel size (-1); at the 96 dpi that metric reports, 12
        // points are 16 pixels.
        const double pixelSize = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        QColor pen = pen_;
        pen.setAlphaF(float(pen.alphaF() * opacity_));
        texts.push_back({item.text(), transform_.mapRect(logical), pen, pixelSize * scale,
                         QFontMetricsF(font).capHeight() * scale});
    }

    // Everything else is drawn only into the picture the texts are judged against; where it lands
    // is kept, since what is drawn after a text lies over it.
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { cover(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        cover(r);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override { cover(r); }
    void drawPath(const QPainterPath& path) override { fill(path.boundingRect()); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        fill(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override {
        fill(QPolygon(QList<QPoint>(points, points + count)).boundingRect());
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            fill(rects[i]);
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i)
            fill(rects[i]);
    }
    // Lines and points are ignored, so a rule drawn across a text does not count as a cover.
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF& r) override { fill(r); }
    void drawEllipse(const QRect& r) override { fill(r); }
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

    // Areas drawn over after each text: the text's index and the area.
    std::vector<std::pair<size_t, QRectF>> covers;
    std::vector<PaintedText> texts;

private:
    // An outline alone leaves what is beneath it showing, so a shape counts only when it has a
    // brush.
    void fill(const QRectF& logical) {
        if (brush_ != Qt::NoBrush)
            cover(logical);
    }
    void cover(const QRectF& logical) {
        if (texts.empty())
            return;
        QRectF box = transform_.mapRect(logical);
        // An empty system clip means no limit, so the box is then kept whole.
        const QRect clip = systemClip().boundingRect();
        if (!clip.isEmpty())
            box = box.intersected(clip);
        // The tag is the count of texts so far: a cover tagged 3 lies over texts 0, 1 and 2, but
        // not over text 3, which is painted later.
        if (!box.isEmpty())
            covers.emplace_back(texts.size(), box);
    }

    QColor pen_ = Qt::black;
    Qt::BrushStyle brush_ = Qt::NoBrush;
    QTransform transform_;
    double opacity_ = 1;
};

TextPaintRecorder::TextPaintRecorder(QSize size)
    : size_(size)
    , engine_(std::make_unique<Engine>()) {}

// Defined here, where Engine is complete, since unique_ptr needs the full type to delete it.
TextPaintRecorder::~TextPaintRecorder() = default;

QPaintEngine* TextPaintRecorder::paintEngine() const {
    return engine_.get();
}

const std::vector<PaintedText>& TextPaintRecorder::texts() const {
    return engine_->texts;
}

int TextPaintRecorder::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        // At 96 dpi, 960 pixels are 10 inches or 254 mm, so a width of 1920 gives 508. The
        // millimetres must agree with the dpi answered below.
        return size_.width() * 254 / 960;
    case PdmHeightMM:
        return size_.height() * 254 / 960;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

std::vector<PaintedText> TextPaintRecorder::record(QWidget* root) {
    // Rounded clips and fades paint their widget into a picture first; without them the texts
    // reach this device (the corners they round and the fades that end hold no text).
    QList<QPointer<QWidget>> withEffects;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets)
        if (widget->graphicsEffect() && widget->graphicsEffect()->isEnabled()) {
            // Only effects that were enabled are noted, so those already off stay off afterwards;
            // QPointer allows for a widget deleted during the render.
            widget->graphicsEffect()->setEnabled(false);
            withEffects << widget;
        }
    TextPaintRecorder device(root->size());
    {
        QPainter painter(&device);
        root->render(&painter);
    }
    for (const QPointer<QWidget>& widget : withEffects)
        if (widget && widget->graphicsEffect())
            widget->graphicsEffect()->setEnabled(true);
    // A text with something drawn over its middle afterwards (a card, a tile, a veil) is not one
    // the guest reads.
    std::vector<PaintedText> shown;
    const auto& texts = device.engine_->texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        const QPointF middle = texts[i].box.center();
        bool covered = false;
        for (const auto& [after, box] : device.engine_->covers)
            if (after > i && box.contains(middle)) {
                covered = true;
                break;
            }
        if (!covered)
            shown.push_back(texts[i]);
    }
    return shown;
}

namespace {
int distance(QRgb a, const QColor& b) {
    const int dr = qRed(a) - b.red(), dg = qGreen(a) - b.green(), db = qBlue(a) - b.blue();
    return int(std::sqrt(double(dr * dr + dg * dg + db * db)));
}
} // namespace

TextOnGround judge(const QImage& picture, const PaintedText& painted) {
    TextOnGround result;
    const QRect box = painted.box.toAlignedRect().intersected(picture.rect());
    // A box wholly outside the picture keeps the defaults: not visible, contrast 1.
    if (box.isEmpty())
        return result;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // The alpha is dropped for now, because blending it needs the ground, which is found below.
    const QColor pen = QColor(painted.pen.rgb());
    int farthest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            farthest = std::max(farthest, distance(image.pixel(x, y), pen));
    // The ground shows between the glyphs: the commonest colour of the pixels far from the pen.
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Half the greatest distance is the limit: with the farthest pixel at 200, those at
            // 100 or more count, which leaves out the glyphs' cores and the nearer part of their
            // soft edges.
            if (distance(pixel, pen) * 2 >= farthest)
                ++counts[pixel];
        }
    QRgb ground = 0;
    // Starts below any count so that the first entry is taken. The farthest pixel passes the test
    // above, so there is at least one.
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            ground = it.key();
        }
    result.ground = QColor(ground);
    result.text = ColorContrast::over(painted.pen, result.ground);
    // Covered or clipped text leaves no pixel near its colour: the nearest is as far from it as
    // the ground is.
    int nearest = INT_MAX;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            nearest = std::min(nearest, distance(image.pixel(x, y), result.text));
    const int apart = distance(ground, result.text);
    // Black on white lies 441 apart, so some pixel must come within 154 of the text colour. The
    // margin admits thin glyphs whose antialiased pixels do not reach the full colour.
    result.visible = nearest <= apart * 0.35;
    result.contrast = ColorContrast::ratio(result.text, result.ground);
    return result;
}

} // namespace test
