// The codes the guest is asked to scan, read back from the pictures with a real decoder (zbar), as a
// phone would: the invitation's QR code on the home screen in every preset, theme and size, and
// every barcode kind the view can draw, on a dark and on a light ground.
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/zorvan_setup.h"
#include "app/models/app_context.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "startup/root_view.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "views/widgets/widget_barcode.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>
#include <zbar.h>

using namespace zbar; // the C interface lives in this namespace when included from C++

namespace {

// Every symbol zbar finds in the picture, as "<type>:<data>".
QStringList scan(const QImage& picture) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const int width = gray.width();
    const int height = gray.height();
    // zbar wants the rows packed, without the padding QImage keeps at each line's end.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(gray.constScanLine(y), width, pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    zbar_image_set_data(image, pixels.data(), pixels.size(), nullptr);
    QStringList found;
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol;
             symbol = zbar_symbol_next(symbol))
            found << QStringLiteral("%1:%2").arg(
                QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(symbol))),
                QString::fromUtf8(zbar_symbol_get_data(symbol)));
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

// The example's pictures point at hosts on the internet; the test leaves them out.
void dropAddresses(nlohmann::ordered_json& node) {
    if (node.is_string()) {
        const std::string text = node.get<std::string>();
        if (text.rfind("http", 0) == 0 && text.find("/loyalty/") == std::string::npos)
            node = "";
    } else if (node.is_array() || node.is_object()) {
        for (auto& item : node)
            dropAddresses(item);
    }
}

class CodeScanTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        test::await(ZorvanSetup::start());
    }
};

TEST_F(CodeScanTest, InvitationQrReadsBackInEveryPresetThemeAndSize) {
    QFile file(QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/assets/contexts/large_order.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto json = JsonExact::parse(file.readAll().toStdString());
    dropAddresses(json);
    const AppContext context = AppContext::fromJson(json);
    ASSERT_TRUE(context.order && !context.order->client);
    const QString expected = QStringLiteral("QR-Code:") + context.order->loyalty.anonymousQrData;
    ASSERT_FALSE(context.order->loyalty.anonymousQrData.isEmpty());

    for (const char* preset : {"basic", "classic", "modern"}) {
        for (const char* theme : {"light", "dark"}) {
            for (const QSize size : {QSize(1920, 1080), QSize(1080, 1080)}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3x%4")
                                 .arg(preset, theme)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .toStdString());
                const auto design = di<ServiceZorvanDesign>();
                design->setDesignConfigType(QString::fromLatin1(preset));
                design->setDesignConfigColor(QString::fromLatin1(theme));
                di<ServiceAppContext>()->setContext(context);
                auto root = std::make_unique<RootView>();
                root->resize(size);
                root->show();
                QCoreApplication::processEvents();
                const QImage shot = root->grab().toImage();
                EXPECT_EQ(scan(shot), QStringList{expected});
            }
        }
    }
}

TEST_F(CodeScanTest, EveryKindReadsBackOnADarkAndALightGround) {
    // The panel draws its QR code in a square of 168; the linear kinds need more width for bars
    // of two pixels, which is what a camera needs of a screen.
    const struct {
        const char* kind;
        const char* data;
        const char* read; // what a scanner reports
        int side;
    } cases[] = {
        {"qr", "https://example.test/join?t=7d3f&o=A-1", "QR-Code:https://example.test/join?t=7d3f&o=A-1",
         168},
        {"ean13", "4006381333931", "EAN-13:4006381333931", 168},
        {"ean8", "9638507", "EAN-8:96385074", 168}, // the check digit is the renderer's
        {"upce", "0123456", "UPC-E:01234565", 168},
        {"upca", "03600029145", "UPC-A:036000291452", 336},
        {"code128", "GUEST-4711", "CODE-128:GUEST-4711", 336},
        {"code39", "GUEST4711", "CODE-39:GUEST4711", 336},
        // Seven digits are an EAN-8's, not an EAN-13's: the view falls back to a QR code.
        {"ean13", "9638507", "QR-Code:9638507", 168},
    };
    for (const QColor ground : {QColor(0x10, 0x10, 0x10), QColor(0xF8, 0xF8, 0xF8)}) {
        for (const auto& item : cases) {
            SCOPED_TRACE(QStringLiteral("%1 on %2").arg(item.kind, ground.name()).toStdString());
            WidgetBarcode view(QString::fromUtf8(item.data), QString::fromLatin1(item.kind), item.side);
            view.resize(item.side + 72, item.side + 72);
            QImage picture(view.size(), QImage::Format_RGB32);
            picture.fill(ground);
            view.render(&picture, {}, {}, QWidget::DrawChildren);
            // Kept for a person to look at when CODE_SCAN_DIR is set.
            if (const QString dir = qEnvironmentVariable("CODE_SCAN_DIR"); !dir.isEmpty())
                picture.save(QStringLiteral("%1/%2_%3.png").arg(dir, item.kind, ground.name().mid(1)));
            EXPECT_EQ(scan(picture), QStringList{QString::fromUtf8(item.read)});
        }
    }
}

} // namespace
