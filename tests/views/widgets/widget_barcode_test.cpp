// Barcodes through the real renderer: symbology choice, the QR fallback with its error line, and
// the picture (black on a white tile with its quiet zone, inside its square).
#include "common/app_fixture.h"
#include "views/widgets/widget_barcode.h"

#include <QImage>
#include <QRegularExpression>
#include <zint.h>

namespace {

// The log helpers used below, logLines() and logged(), let a test see the error line written when
// a symbology refuses its data.
class WidgetBarcodeTest : public AppFixture {};

// Counts black and other opaque pixels; the box of the black ones.
struct Ink {
    int black = 0;
    int other = 0;
    // Stays a null rectangle until the first black pixel; uniting a null rectangle with another
    // gives the other.
    QRect box;
};

// Fully transparent pixels are skipped. Black counts at any other alpha, while other colours count
// only when opaque, so half-transparent coloured edge pixels fall in neither number.
Ink inkOf(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color.alpha() == 0)
                continue;
            if (color.red() == 0 && color.green() == 0 && color.blue() == 0) {
                ++ink.black;
                ink.box |= QRect(x, y, 1, 1);
            } else if (color.alpha() == 255 && (color.red() | color.green() | color.blue()) != 0) {
                ++ink.other;
            }
        }
    return ink;
}

QImage render(const QString& data, const QString& kind, QSize size, double side) {
    WidgetBarcode view(data, kind, side);
    view.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting over it.
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background, which would otherwise fill the
    // area around the tile and hide whether the widget leaves it transparent.
    view.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

// Only outer spaces are removed: " ean8" is recognised, but "code 128" with its inner space
// becomes a QR code. All four EAN kinds share BARCODE_EANX, so this result alone cannot tell them
// apart and generate() has to take the kind into account as well.
TEST_F(WidgetBarcodeTest, KindIsTrimmedAndLowerCasedAndAnythingElseIsQr) {
    const struct {
        const char* kind;
        int symbology;
    } cases[] = {
        {"qr", BARCODE_QRCODE},     {"", BARCODE_QRCODE},         {"pdf417", BARCODE_QRCODE},
        {"EAN13 ", BARCODE_EANX},   {" ean8", BARCODE_EANX},      {"ean5", BARCODE_EANX},
        {"ean2", BARCODE_EANX},     {"UpcA", BARCODE_UPCA},       {"upce", BARCODE_UPCE},
        {"code39", BARCODE_CODE39}, {"Code128", BARCODE_CODE128}, {"code 128", BARCODE_QRCODE},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.kind);
        EXPECT_EQ(WidgetBarcode::symbologyFor(QString::fromLatin1(item.kind)), item.symbology);
    }
}

// Letters cannot be encoded as EAN, yet the caller still gets a drawing. The failure shows only in
// the drawing's symbology and in one log entry, which carries both the error level and the
// renderer's message.
TEST_F(WidgetBarcodeTest, DataTheSymbologyCannotTakeFallsBackToQrWithAnErrorLine) {
    const auto drawing = WidgetBarcode::generate(QStringLiteral("ABC123"), QStringLiteral("EAN13 "));
    ASSERT_TRUE(drawing.has_value());
    EXPECT_EQ(drawing->symbology, BARCODE_QRCODE);
    EXPECT_FALSE(drawing->shapes.isEmpty());
    const QStringList lines = logLines().filter(QStringLiteral("Barcode error"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("[E]")));
    EXPECT_TRUE(lines.first().contains(QStringLiteral("  ERROR: "))) << lines.first().toStdString();
}

// Each EAN kind draws its own symbol: the renderer's one EAN symbology would pick EAN-8 for seven
// digits whatever the kind, so data of another length falls back to a QR code, with its error line.
TEST_F(WidgetBarcodeTest, EachEanKindTakesOnlyItsOwnData) {
    // A missing check digit is added: 400638133393 has the weighted sum 89, so 1 is appended and
    // 13 digits are drawn, and 9638507 likewise gains a 4. A check digit given but wrong, as in
    // 4006381333932 or 96385075, is refused. An add-on after the plus sign is drawn too, 13 + 2 =
    // 15 digits, but one of three digits is refused.
    const struct {
        const char* kind;
        const char* data;
        int digitsDrawn; // 0: falls back to a QR code
    } cases[] = {
        {"ean13", "400638133393", 13},
        {"ean13", "4006381333931", 13},
        {"ean13", "4006381333931+12", 15},
        {"ean13", "9638507", 0},
        {"ean13", "40063813339", 0},
        {"ean13", "4006381333931+123", 0},
        {"ean13", "4006381333932", 0},
        {"ean8", "9638507", 8},
        {"ean8", "96385075", 0},
        {"ean8", "96385074", 8},
        {"ean8", "4006381333931", 0},
        {"ean5", "54495", 5},
        {"ean5", "123", 0},
        {"ean2", "12", 2},
        {"ean2", "5", 0},
        {"ean2", "1A", 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.kind) + " " + item.data);
        // The log keeps growing through the loop, so each case counts only the lines added since
        // this point.
        const int errorsBefore = static_cast<int>(logLines().filter(QStringLiteral("Barcode error")).size());
        const auto drawing =
            WidgetBarcode::generate(QString::fromLatin1(item.data), QString::fromLatin1(item.kind));
        ASSERT_TRUE(drawing.has_value());
        const int errors =
            static_cast<int>(logLines().filter(QStringLiteral("Barcode error")).size()) - errorsBefore;
        if (item.digitsDrawn == 0) {
            EXPECT_EQ(drawing->symbology, BARCODE_QRCODE);
            EXPECT_EQ(errors, 1);
            continue;
        }
        EXPECT_EQ(drawing->symbology, BARCODE_EANX);
        EXPECT_EQ(errors, 0);
        QString digits;
        for (const auto& text : drawing->texts)
            digits += text.text;
        // The readable text may come in several pieces and hold characters other than digits, so
        // the pieces are joined and only the digits counted.
        EXPECT_EQ(digits.count(QRegularExpression(QStringLiteral("\\d"))), item.digitsDrawn)
            << digits.toStdString();
    }
}

TEST_F(WidgetBarcodeTest, ValidEanIsDrawnAsEanWithItsDigits) {
    const auto drawing = WidgetBarcode::generate(QStringLiteral("4006381333931"), QStringLiteral("ean13"));
    ASSERT_TRUE(drawing.has_value());
    EXPECT_EQ(drawing->symbology, BARCODE_EANX);
    QString digits;
    for (const auto& text : drawing->texts)
        digits += text.text;
    EXPECT_EQ(digits, QStringLiteral("4006381333931"));
    // A linear code is wider than high.
    EXPECT_GT(drawing->size.width(), drawing->size.height());
    EXPECT_FALSE(logged(QStringLiteral("Barcode error")));
}

TEST_F(WidgetBarcodeTest, QrOfUnicodeDataIsSquare) {
    const auto drawing =
        WidgetBarcode::generate(QStringLiteral("https://пример.рф/join?t=1"), QStringLiteral("qr"));
    ASSERT_TRUE(drawing.has_value());
    EXPECT_EQ(drawing->symbology, BARCODE_QRCODE);
    EXPECT_DOUBLE_EQ(drawing->size.width(), drawing->size.height());
}

// Empty data is refused even as a QR code, so there is nothing to fall back to and the result is
// empty. The widget then leaves out the white tile as well, which is why no opaque pixel of
// another colour may appear.
TEST_F(WidgetBarcodeTest, NoDataGivesNoDrawingAndAnEmptySquare) {
    EXPECT_FALSE(WidgetBarcode::generate(QString(), QStringLiteral("qr")).has_value());
    EXPECT_TRUE(logged(QStringLiteral("Barcode error")));
    const Ink ink = inkOf(render(QString(), QStringLiteral("qr"), {80, 80}, 80));
    EXPECT_EQ(ink.black, 0);
    EXPECT_EQ(ink.other, 0);
}

// Black on a white tile with four modules of quiet zone, inside the centred square, transparent
// around it: readable on whatever ground the design puts behind the view.
TEST_F(WidgetBarcodeTest, DrawnBlackOnAWhiteTileWithAQuietZoneInsideTheCentredSquare) {
    const struct {
        const char* data;
        const char* kind;
    } cases[] = {
        {"https://example.test/loyalty", "qr"}, {"4006381333931", "ean13"}, {"GUEST-4711", "code128"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.kind);
        const QString data = QString::fromUtf8(item.data);
        const QString kind = QString::fromLatin1(item.kind);
        // A box wider than the square: the square sits in the middle.
        const QImage image = render(data, kind, {400, 200}, 200);
        const Ink ink = inkOf(image);
        EXPECT_GT(ink.black, 500);
        // Grows to the bounds of all purely white pixels. The square of 200 centred in a width of
        // 400 covers x from 100 to 299, and the check below allows 99 to 300.
        QRect tile;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::white))
                    tile |= QRect(x, y, 1, 1);
        // A pixel of smoothing either side of the square.
        EXPECT_TRUE(QRect(99, 0, 202, 200).contains(tile)) << tile.x() << "," << tile.width();
        EXPECT_TRUE(tile.contains(ink.box));
        // This point lies in the left margin, between the edge of the widget and the square, so it
        // must keep the transparent fill.
        EXPECT_EQ(image.pixelColor(10, 100).alpha(), 0);
        // Four modules of white on every side of the code.
        const auto drawing = WidgetBarcode::generate(data, kind);
        ASSERT_TRUE(drawing.has_value());
        // The drawing has its own units, so the scale is taken from the picture: the black box's
        // width in pixels over the drawing's width. For example, a drawing 100 wide with a module
        // of 2, painted 150 pixels wide, has 3 pixels per module, so the quiet zone must be at
        // least 4 * 3 - 1 = 11 pixels. The pixel taken off allows for rounding at the edges.
        const double modulePixels = ink.box.width() * drawing->module / drawing->size.width();
        const double quiet = WidgetBarcode::kQuietModules * modulePixels - 1;
        // QRect's right() and bottom() name the last pixel inside the rectangle, so the same plain
        // difference gives the gap on all four sides.
        EXPECT_GE(ink.box.left() - tile.left(), quiet);
        EXPECT_GE(tile.right() - ink.box.right(), quiet);
        EXPECT_GE(ink.box.top() - tile.top(), quiet);
        EXPECT_GE(tile.bottom() - ink.box.bottom(), quiet);
    }
}

TEST_F(WidgetBarcodeTest, DrawingIsMadeAgainOnlyWhenTheInputChanges) {
    WidgetBarcode view(QStringLiteral("one"), QStringLiteral("qr"), 50);
    view.resize(50, 50);
    view.show();
    ASSERT_TRUE(view.drawing().has_value());
    // Kept as a copy, because the drawing it comes from may be replaced by the setInput calls
    // below.
    const QPainterPath first = view.drawing()->shapes;
    // Only the side changes here. The shapes are in the drawing's own units and do not depend on
    // the size, so they must stay as they were.
    view.setInput(QStringLiteral("one"), QStringLiteral("qr"), 60);
    EXPECT_EQ(view.drawing()->shapes, first);
    // The side stays at 60 this time, so the difference in shapes can come only from the new data.
    view.setInput(QStringLiteral("another text"), QStringLiteral("qr"), 60);
    ASSERT_TRUE(view.drawing().has_value());
    EXPECT_NE(view.drawing()->shapes, first);
}
