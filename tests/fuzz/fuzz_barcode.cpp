// Feeds barcode data to WidgetBarcode::generate: the first byte picks the kind, the rest is the data.
#include "fuzz_common.h"
#include "views/widgets/widget_barcode.h"

#include <QImage>
#include <QPainter>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCommon::ensureGuiApplication();
    static const char* const kinds[] = {"code128", "ean13", "upca",   "upce", "ean8",
                                        "ean5",    "ean2",  "code39", "qr"};
    // Without a first byte there is no kind to pick, and size - 1 below would wrap round to a huge
    // length.
    if (size == 0)
        return 0;
    // The remainder keeps any byte inside the table of nine: 65 gives 65 % 9 = 2, "upca", and both
    // 8 and 17 give "qr".
    const QString kind = QString::fromLatin1(kinds[data[0] % std::size(kinds)]);
    const QString text = QString::fromUtf8(FuzzCommon::bytes(data + 1, size - 1));
    const auto drawing = WidgetBarcode::generate(text, kind);
    // Data that yields no drawing ends here; otherwise the result is painted too, so the painting
    // code meets the same input.
    if (drawing) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        WidgetBarcode::paint(painter, *drawing, QRectF(0, 0, 64, 64));
    }
    return 0;
}
