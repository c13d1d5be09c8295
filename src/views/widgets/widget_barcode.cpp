#include "views/widgets/widget_barcode.h"

#include "support/libs/logger/log.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QShowEvent>
#include <QStringList>
#include <algorithm>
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

namespace {

// The kinds the view knows, each with the renderer's symbology. The EAN family shares one
// symbology that picks EAN-13, EAN-8 or an add-on alone by the length of the data, so each of
// those kinds also holds the lengths it takes: "ean13" never draws an EAN-8.
struct Kind {
    const char* name;
    int symbology;
    QList<int> digits;  // lengths of the main digits this kind takes; empty: the renderer judges
    bool addOn = false; // a "+" and two or five add-on digits may follow
    int withCheck = 0;  // the length that includes the check digit, which is verified and dropped
};

const Kind kKinds[] = {
    {"code128", BARCODE_CODE128, {}},
    {"ean13", BARCODE_EANX, {12, 13}, true, 13},
    {"upca", BARCODE_UPCA, {}},
    {"upce", BARCODE_UPCE, {}},
    {"ean8", BARCODE_EANX, {7, 8}, true, 8},
    {"ean5", BARCODE_EANX, {5}},
    {"ean2", BARCODE_EANX, {2}},
    {"code39", BARCODE_CODE39, {}},
};

const Kind* kindOf(const QString& kind) {
    const QString key = kind.trimmed().toLower();
    for (const Kind& known : kKinds)
        if (key == QLatin1String(known.name))
            return &known;
    return nullptr;
}

bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The EAN check digit of the digits: weights 3 and 1 from the right.
int checkDigit(const QString& digits) {
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits[digits.size() - 1 - i].digitValue() * (i % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

// The data as the renderer takes it for the kind (a given check digit verified and dropped, since
// the renderer reads a longer run of digits as another symbol), or why the kind cannot take it.
struct Prepared {
    QByteArray bytes;
    QString refusal;
};

Prepared prepare(const Kind* kind, const QString& data) {
    if (!kind || kind->digits.isEmpty())
        return {data.toUtf8(), {}};
    const QStringList parts = data.split(QLatin1Char('+'));
    QString main = parts.first();
    const bool mainFits = allDigits(main) && kind->digits.contains(int(main.size()));
    const bool addOnFits = parts.size() == 1 || (kind->addOn && parts.size() == 2 && allDigits(parts[1]) &&
                                                 (parts[1].size() == 2 || parts[1].size() == 5));
    if (!mainFits || !addOnFits) {
        QStringList lengths;
        for (const int length : kind->digits)
            lengths << QString::number(length);
        return {{},
                QStringLiteral("%1 takes %2 digits%3, not \"%4\"")
                    .arg(QString::fromLatin1(kind->name), lengths.join(QStringLiteral(" or ")),
                         kind->addOn ? QStringLiteral(" (and a \"+\" with 2 or 5 add-on digits)") : QString(),
                         data)};
    }
    if (main.size() == kind->withCheck) {
        const QString body = main.chopped(1);
        if (main.back().digitValue() != checkDigit(body))
            return {{},
                    QStringLiteral("%1: the check digit of \"%2\" should be %3")
                        .arg(QString::fromLatin1(kind->name), data)
                        .arg(checkDigit(body))};
        main = body;
    }
    return {(parts.size() == 2 ? main + QLatin1Char('+') + parts[1] : main).toUtf8(), {}};
}

} // namespace

int WidgetBarcode::symbologyFor(const QString& kind) {
    const Kind* known = kindOf(kind);
    return known ? known->symbology : BARCODE_QRCODE;
}

std::optional<BarcodeDrawing> WidgetBarcode::generate(const QString& data, const QString& kind) {
    const Kind* known = kindOf(kind);
    const int symbology = known ? known->symbology : BARCODE_QRCODE;
    const Prepared prepared = prepare(known, data);
    QString error = prepared.refusal;
    if (error.isEmpty()) {
        if (auto drawing = encode(prepared.bytes, symbology, &error))
            return drawing;
    }
    logE(QStringLiteral("Barcode error"), LogError(error));
    if (symbology == BARCODE_QRCODE)
        return std::nullopt;
    return encode(data.toUtf8(), BARCODE_QRCODE, &error);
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
