#include "views/widgets/widget_barcode.h"

#include "support/libs/logger/log.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QShowEvent>
#include <cmath>
#include <zint.h>

namespace {

// Encodes once; none, with the renderer's error text, when the symbology cannot take the data.
std::optional<BarcodeDrawing> encode(const QByteArray& bytes, int symbology, QString* error) {
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol) {
        *error = QStringLiteral("cannot create a symbol");
        return std::nullopt;
    }
    symbol->symbology = symbology;
    std::optional<BarcodeDrawing> result;
    int code = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(bytes.constData()),
                               static_cast<int>(bytes.size()));
    if (code < ZINT_ERROR)
        code = ZBarcode_Buffer_Vector(symbol, 0);
    if (code >= ZINT_ERROR || !symbol->vector) {
        *error = QString::fromUtf8(symbol->errtxt);
        if (error->isEmpty())
            *error = QStringLiteral("code %1").arg(code);
    } else {
        BarcodeDrawing drawing;
        drawing.symbology = symbol->symbology;
        drawing.size = QSizeF(symbol->vector->width, symbol->vector->height);
        drawing.shapes.setFillRule(Qt::WindingFill);
        // Only bars, modules and texts occur in the symbologies offered here.
        double narrowest = 0;
        for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next) {
            drawing.shapes.addRect(QRectF(rect->x, rect->y, rect->width, rect->height));
            if (rect->width > 0 && (narrowest == 0 || rect->width < narrowest))
                narrowest = rect->width;
        }
        if (narrowest > 0)
            drawing.module = narrowest;
        for (const zint_vector_string* text = symbol->vector->strings; text; text = text->next) {
            BarcodeDrawing::Text item;
            item.position = QPointF(text->x, text->y);
            item.size = text->fsize;
            item.alignment = text->halign == 1   ? Qt::AlignLeft
                             : text->halign == 2 ? Qt::AlignRight
                                                 : Qt::AlignHCenter;
            item.text = QString::fromUtf8(reinterpret_cast<const char*>(text->text), text->length);
            drawing.texts.append(item);
        }
        result = std::move(drawing);
    }
    ZBarcode_Delete(symbol);
    return result;
}

} // namespace

WidgetBarcode::WidgetBarcode(QString data, QString kind, double side, QWidget* parent)
    : QWidget(parent)
    , data_(std::move(data))
    , kind_(std::move(kind))
    , side_(side) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void WidgetBarcode::setInput(const QString& data, const QString& kind, double side) {
    if (data == data_ && kind == kind_ && side == side_)
        return;
    const bool content = data != data_ || kind != kind_;
    data_ = data;
    kind_ = kind;
    side_ = side;
    if (content) {
        stale_ = true;
        if (isVisible())
            ensureDrawing();
    }
    updateGeometry();
    update();
}

int WidgetBarcode::symbologyFor(const QString& kind) {
    const QString key = kind.trimmed().toLower();
    if (key == QLatin1String("code128"))
        return BARCODE_CODE128;
    if (key == QLatin1String("ean13") || key == QLatin1String("ean8") || key == QLatin1String("ean5") ||
        key == QLatin1String("ean2"))
        return BARCODE_EANX;
    if (key == QLatin1String("upca"))
        return BARCODE_UPCA;
    if (key == QLatin1String("upce"))
        return BARCODE_UPCE;
    if (key == QLatin1String("code39"))
        return BARCODE_CODE39;
    return BARCODE_QRCODE;
}

std::optional<BarcodeDrawing> WidgetBarcode::generate(const QString& data, const QString& kind) {
    const QByteArray bytes = data.toUtf8();
    const int symbology = symbologyFor(kind);
    QString error;
    if (auto drawing = encode(bytes, symbology, &error))
        return drawing;
    logE(QStringLiteral("Barcode error"), LogError(error));
    if (symbology == BARCODE_QRCODE)
        return std::nullopt;
    return encode(bytes, BARCODE_QRCODE, &error);
}

namespace {

// The light margin around the code, in the drawing's units: four modules all round a QR code, and
// ten beside the bars of a linear one, whose scanners look for that much white before the first bar.
QSizeF quietZone(const BarcodeDrawing& drawing) {
    const double across = drawing.symbology == BARCODE_QRCODE ? WidgetBarcode::kQuietModules
                                                              : WidgetBarcode::kLinearQuietModules;
    return {across * drawing.module, WidgetBarcode::kQuietModules * drawing.module};
}

// The scale that fits the drawing and its quiet zone into the square. The module becomes a whole
// number of pixels whenever it is one or more wide: blurred bar and module edges cost scanners more
// than the fraction of a pixel given up.
double fittedScale(const BarcodeDrawing& drawing, const QRectF& square) {
    const QSizeF quiet = quietZone(drawing);
    const QSizeF framed = drawing.size + 2 * quiet;
    double scale = std::min(square.width() / framed.width(), square.height() / framed.height());
    const double modulePixels = drawing.module * scale;
    if (modulePixels >= 1)
        scale = std::floor(modulePixels) / drawing.module;
    return scale;
}

} // namespace

QRectF WidgetBarcode::tileRect(const BarcodeDrawing& drawing, const QRectF& square) {
    if (drawing.size.isEmpty() || square.isEmpty())
        return {};
    const double scale = fittedScale(drawing, square);
    const QSizeF tile = (drawing.size + 2 * quietZone(drawing)) * scale;
    // Whole pixels, so the snapped modules stay on the pixel grid.
    return QRectF(std::round(square.left() + (square.width() - tile.width()) / 2),
                  std::round(square.top() + (square.height() - tile.height()) / 2), tile.width(),
                  tile.height());
}

void WidgetBarcode::paint(QPainter& painter, const BarcodeDrawing& drawing, const QRectF& square) {
    const QRectF tile = tileRect(drawing, square);
    if (tile.isEmpty())
        return;
    const double scale = fittedScale(drawing, square);
    const QSizeF quiet = quietZone(drawing) * scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Rounded within the quiet zone, never into the code.
    const double radius = quiet.height() / 2;
    painter.drawRoundedRect(tile, radius, radius);
    painter.translate(tile.topLeft() + QPointF(quiet.width(), quiet.height()));
    painter.scale(scale, scale);
    painter.fillPath(drawing.shapes, Qt::black);
    painter.setPen(Qt::black);
    for (const BarcodeDrawing::Text& text : drawing.texts) {
        QFont font = painter.font();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(text.size))));
        painter.setFont(font);
        const double width = QFontMetricsF(font).horizontalAdvance(text.text);
        double x = text.position.x();
        if (text.alignment & Qt::AlignHCenter)
            x -= width / 2;
        else if (text.alignment & Qt::AlignRight)
            x -= width;
        painter.drawText(QPointF(x, text.position.y()), text.text);
    }
    painter.restore();
}

QSize WidgetBarcode::sizeHint() const {
    const int side = static_cast<int>(std::ceil(side_));
    return {side, side};
}

void WidgetBarcode::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ensureDrawing();
}

void WidgetBarcode::ensureDrawing() {
    if (!stale_)
        return;
    stale_ = false;
    drawing_ = generate(data_, kind_);
}

void WidgetBarcode::paintEvent(QPaintEvent*) {
    // Drawn without a show event too (a view rendered off screen).
    ensureDrawing();
    if (!drawing_)
        return;
    const double side = std::min({side_, double(width()), double(height())});
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    QPainter painter(this);
    paint(painter, *drawing_, square);
}
