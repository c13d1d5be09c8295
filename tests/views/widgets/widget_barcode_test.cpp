// Barcodes through the real renderer: symbology choice, the QR fallback with its error line, and
// the picture (black on transparent, inside its square).
#include "common/app_fixture.h"
#include "views/widgets/widget_barcode.h"

#include <QImage>
#include <zint.h>

namespace {

class WidgetBarcodeTest : public AppFixture {};

// Counts black and other opaque pixels; the box of the black ones.
struct Ink {
    int black = 0;
    int other = 0;
    QRect box;
};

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
    image.fill(Qt::transparent);
    view.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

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

TEST_F(WidgetBarcodeTest, NoDataGivesNoDrawingAndAnEmptySquare) {
    EXPECT_FALSE(WidgetBarcode::generate(QString(), QStringLiteral("qr")).has_value());
    EXPECT_TRUE(logged(QStringLiteral("Barcode error")));
    const Ink ink = inkOf(render(QString(), QStringLiteral("qr"), {80, 80}, 80));
    EXPECT_EQ(ink.black, 0);
    EXPECT_EQ(ink.other, 0);
}

TEST_F(WidgetBarcodeTest, DrawnBlackOnTransparentInsideTheCentredSquare) {
    const struct {
        const char* data;
        const char* kind;
    } cases[] = {{"https://example.test/loyalty", "qr"}, {"4006381333931", "ean13"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.kind);
        // A box wider than the square: the square sits in the middle.
        const QImage image =
            render(QString::fromUtf8(item.data), QString::fromLatin1(item.kind), {200, 100}, 100);
        const Ink ink = inkOf(image);
        EXPECT_GT(ink.black, 500);
        EXPECT_EQ(ink.other, 0);
        // A pixel of smoothing either side.
        EXPECT_TRUE(QRect(49, 0, 102, 100).contains(ink.box)) << ink.box.x() << "," << ink.box.width();
        EXPECT_EQ(image.pixelColor(10, 50).alpha(), 0);
    }
}

TEST_F(WidgetBarcodeTest, DrawingIsMadeAgainOnlyWhenTheInputChanges) {
    WidgetBarcode view(QStringLiteral("one"), QStringLiteral("qr"), 50);
    view.resize(50, 50);
    view.show();
    ASSERT_TRUE(view.drawing().has_value());
    const QPainterPath first = view.drawing()->shapes;
    view.setInput(QStringLiteral("one"), QStringLiteral("qr"), 60);
    EXPECT_EQ(view.drawing()->shapes, first);
    view.setInput(QStringLiteral("another text"), QStringLiteral("qr"), 60);
    ASSERT_TRUE(view.drawing().has_value());
    EXPECT_NE(view.drawing()->shapes, first);
}
