// Dish photos through the shared loader against a real HTTP server on 127.0.0.1: the card colour
// each "background_dish" value gives, colours taken from the photo's corners and forgotten when the
// value changes, the request's accepted types, the log lines, and the decoding rules.
#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/models/events.h"
#include "app/services/service_dish_images.h"
#include "common/await_task.h"
#include "common/test_images.h"
#include "fake_backend/fake_backend.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

#include <QBuffer>
#include <QImage>

using Json = nlohmann::ordered_json;

namespace {

// A photo whose bottom-left and bottom-right pixels differ from the rest.
QImage cornerPhoto(QColor left, QColor right) {
    // Rows and columns count from zero, so in a 40 by 30 image the bottom row is 29 and the last
    // column is 39.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    image.setPixelColor(0, 29, left);
    image.setPixelColor(39, 29, right);
    return image;
}

using test::encode;

const QColor kLeft(10, 200, 30);
// Alpha 128 makes this colour half transparent, so a lost alpha channel would show up in the
// comparison.
const QColor kRight(220, 40, 90, 128);

// Joins the branding fixture to a local HTTP server that serves one good photo and one 404
// address. A test picks the colour mode with setBackground, loads a photo with fetch, then looks
// at the service's colour and at the announced addresses.
class ServiceDishImagesTest : public BrandFixture {
protected:
    void SetUp() override {
        BrandFixture::SetUp();
        ASSERT_NE(backend.start(), 0);
        serve("/dish.png", encode(cornerPhoto(kLeft, kRight)));
        backend.addRule(
            {QStringLiteral("GET"), QRegularExpression("^/missing.png$"), {404, "no", "text/plain"}, -1});
        // Addresses are appended in the order the events arrive, repeats included, so the list
        // shows both which photo was announced and how often.
        events = di<ToolsEventBus>()->subscribe<EventDishImageLoaded>(
            [this](const EventDishImageLoaded& event) { announced << event.url; });
    }
    void TearDown() override {
        // The handler writes into this fixture, so it is detached before the base teardown begins.
        events->unsubscribe();
        BrandFixture::TearDown();
    }

    void serve(const QString& path, const QByteArray& body) {
        // Escaping makes the dot in "/dish.png" literal, and the anchors keep the rule from
        // answering longer paths that merely contain it.
        backend.addRule({QStringLiteral("GET"),
                         QRegularExpression("^" + QRegularExpression::escape(path) + "$"),
                         {200, body, "image/png"},
                         -1});
    }
    QString url(const QString& path) const { return backend.baseUrl() + path; }
    void setBackground(const std::optional<std::string>& value) {
        Json design = {{"preset", "basic"}};
        // No value leaves the key out of the design altogether, which is a different case from an
        // empty string.
        if (value)
            design["background_dish"] = *value;
        applyDesign(design);
    }
    QImage fetch(const QString& address) {
        // The service returns a list, but one address must give exactly one image. If the list
        // were empty, value(0) would yield a null image where at(0) would be out of range.
        const QList<QImage> files = test::await(di<ServiceDishImages>()->getImageFile(address));
        EXPECT_EQ(files.size(), 1);
        return files.value(0);
    }

    FakeBackend backend;
    std::shared_ptr<EventBusSubscriber<EventDishImageLoaded>> events;
    QStringList announced;
};

} // namespace

TEST_F(ServiceDishImagesTest, ColourForEveryBackgroundValueBeforeAnyPhoto) {
    // Eight hex digits are read as alpha, red, green, blue, with or without the leading "#":
    // "80112233" becomes alpha 0x80 and colour 0x11, 0x22, 0x33. The two corner modes give nothing
    // here because no photo has been loaded, and unreadable text gives nothing instead of failing.
    const struct {
        std::optional<std::string> value;
        std::optional<QColor> color;
    } table[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"default", std::nullopt},
        {"color_left", std::nullopt},
        {"color_right", std::nullopt},
        {"#FF336699", QColor(0x33, 0x66, 0x99)},
        {"80112233", QColor(0x11, 0x22, 0x33, 0x80)},
        {"not a colour", std::nullopt},
    };
    auto service = di<ServiceDishImages>();
    for (const auto& row : table) {
        SCOPED_TRACE(row.value.value_or("<absent>"));
        setBackground(row.value);
        // Comparing optionals checks presence and value together, so a row without a colour fails
        // if the service invents one.
        EXPECT_EQ(service->getColor(url("/dish.png")), row.color);
        // A brand colour is the same for a dish without a photo.
        if (row.color)
            EXPECT_EQ(service->getColor(QString()), row.color);
    }
}

TEST_F(ServiceDishImagesTest, NoColourIsTakenWithoutCornerMode) {
    // One value without any colour and one fixed brand colour: in both, the photo loads but its
    // corners are not sampled.
    for (const char* value : {"default", "#FFFFFFFF"}) {
        SCOPED_TRACE(value);
        setBackground(std::string(value));
        EXPECT_FALSE(fetch(url("/dish.png")).isNull());
        EXPECT_FALSE(di<ServiceDishImages>()->hasCachedColor(url("/dish.png")));
    }
    setBackground(std::nullopt);
    EXPECT_FALSE(fetch(url("/dish.png")).isNull());
    EXPECT_EQ(di<ServiceDishImages>()->getColor(url("/dish.png")), std::nullopt);
    EXPECT_TRUE(announced.isEmpty());
}

TEST_F(ServiceDishImagesTest, RightCornerColourIsTakenOnceAndAnnounced) {
    setBackground("color_right");
    auto service = di<ServiceDishImages>();
    const QString address = url("/dish.png");
    // Asking for a colour does not load the photo; until a fetch has finished there is no answer.
    EXPECT_EQ(service->getColor(address), std::nullopt);

    const QImage photo = fetch(address);
    EXPECT_EQ(photo.size(), QSize(40, 30));
    // The colour was stored as part of the fetch, with its alpha of 128 intact.
    EXPECT_EQ(service->getColor(address), kRight);
    EXPECT_EQ(announced, QStringList{address});
    EXPECT_TRUE(logged("Конец загрузки изображения. Время["));
    EXPECT_TRUE(logged("Кеш[false] Очередь[1] url[" + address + "]"));
    // The counter has to return to zero after a finished load, or the slot would still count as in
    // use.
    EXPECT_EQ(service->activeFetches(), 0);

    // Shown again: from the loader's memory, no second colour or event.
    fetch(address);
    EXPECT_TRUE(logged("Кеш[true] Очередь[1] url[" + address + "]"));
    EXPECT_EQ(announced.size(), 1);
    // Two fetches made a single request, so the second one was answered without the server.
    EXPECT_EQ(backend.requestsTo("GET", "/dish.png").size(), 1);
    EXPECT_EQ(backend.requestsTo("GET", "/dish.png").value(0).header("Accept"),
              "image/png,image/bmp,image/jpg,image/tiff,image/gif,image/jpeg,image/webp");
}

TEST_F(ServiceDishImagesTest, SwitchingCornerForgetsColoursAndTakesThemAgain) {
    auto service = di<ServiceDishImages>();
    const QString address = url("/dish.png");
    setBackground("color_left");
    fetch(address);
    EXPECT_EQ(service->getColor(address), kLeft);

    setBackground("color_right");
    // The left colour must not be returned in right mode; the cached value is dropped when the
    // setting changes, before any new fetch.
    EXPECT_EQ(service->getColor(address), std::nullopt);
    fetch(address);
    EXPECT_EQ(service->getColor(address), kRight);
    // The address appears twice because the colour was taken again after the switch, and each
    // taking posts its own event.
    EXPECT_EQ(announced, (QStringList{address, address}));

    // Drops the colour even though the mode has not changed.
    service->clearCache();
    EXPECT_EQ(service->getColor(address), std::nullopt);
}

TEST_F(ServiceDishImagesTest, FailedPhotoIsLoggedWithItsAddressAndPassedOn) {
    setBackground("color_left");
    // An image with 16 bits per channel is a valid file that the server delivers normally, yet
    // loading it fails because its pixels are in a format that colour extraction rejects.
    serve("/wide.png", encode(QImage(8, 8, QImage::Format_RGBA64)));
    // Three ways to fail: an error status, an empty address, and a photo that arrives but cannot
    // be used.
    const struct { QString address; } table[] = {{url("/missing.png")}, {QString()}, {url("/wide.png")}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.address.toStdString());
        EXPECT_ANY_THROW(fetch(row.address));
        EXPECT_TRUE(logged("Ошибка при загрузке изображения: " + row.address));
        // A failed load has to give its slot back too, otherwise repeated failures would use up
        // the fetch limit.
        EXPECT_EQ(di<ServiceDishImages>()->activeFetches(), 0);
        EXPECT_FALSE(di<ServiceDishImages>()->hasCachedColor(row.address));
    }
    EXPECT_TRUE(announced.isEmpty());
}

TEST_F(ServiceDishImagesTest, CornerPixelFromImageBytes) {
    const QByteArray png = encode(cornerPhoto(kLeft, kRight));
    // The second argument picks the corner: true for bottom left, false for bottom right.
    EXPECT_EQ(ServiceDishImages::extractColor(png, true), kLeft);
    EXPECT_EQ(ServiceDishImages::extractColor(png, false), kRight);

    // Told by the content, not by a name.
    QImage opaque = cornerPhoto(Qt::blue, Qt::yellow).convertToFormat(QImage::Format_RGB32);
    // The bytes are BMP this time, and the pixel format has no alpha, so the colour comes back
    // fully opaque.
    EXPECT_EQ(ServiceDishImages::extractColor(encode(opaque, "BMP"), false), QColor(Qt::yellow));

    QImage deep(4, 4, QImage::Format_RGBA64);
    deep.fill(Qt::red);
    // Unsupported depth, undecodable bytes and empty input all end in the same exception type, so
    // a caller needs one handler.
    EXPECT_THROW(ServiceDishImages::extractColor(encode(deep), true), std::runtime_error);
    EXPECT_THROW(ServiceDishImages::extractColor(QByteArray("not an image"), true), std::runtime_error);
    EXPECT_THROW(ServiceDishImages::extractColor(QByteArray(), false), std::runtime_error);
}

TEST_F(ServiceDishImagesTest, FetchLimitFromStorage) {
    // Only text that parses as a number changes the limit: "3" gives 3, while a missing, empty or
    // non-numeric value falls back to 10.
    const struct {
        std::optional<QString> stored;
        int limit;
    } table[] = {{std::nullopt, 10}, {"", 10}, {"three", 10}, {"3", 3}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.stored.value_or("<absent>").toStdString());
        if (row.stored)
            di<ToolsStorage>()->putString(ServiceDishImages::keyConcurrentFetches, *row.stored);
        else
            di<ToolsStorage>()->remove(ServiceDishImages::keyConcurrentFetches);
        // A new instance is built for each row, so its limit reflects the value stored just above.
        EXPECT_EQ(ServiceDishImages().fetchLimit.value(), row.limit);
    }
}
