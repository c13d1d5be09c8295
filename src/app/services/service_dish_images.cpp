/*
 * Loads dish photos through the shared image loader and, when the design mode names a corner,
 * derives a card colour from the photo. getImageFile lets _checkDesign compare the mode with the
 * one seen last, then _fetchAndCacheImage downloads, stores the colour by address and posts
 * EventDishImageLoaded. getColor loads nothing, so in a corner mode it returns none until a fetch
 * has stored a colour. A mode change empties the store, and colours come back only as photos are
 * requested again.
 */
#include "app/services/service_dish_images.h"

#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/models/events.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_mapper.h"
#include "support/tools/tools_storage.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <exception>

namespace {

const QString kColorLeft = QStringLiteral("color_left");
const QString kColorRight = QStringLiteral("color_right");

bool isDefaultMode(const std::optional<QString>& mode) {
    return !mode || mode->isEmpty() || *mode == QStringLiteral("default");
}

// Formats with wider or narrower channels, such as Format_RGBA64 or Format_RGB16, fall to the
// default branch and are refused by extractColor.
bool isEightBitsPerChannel(QImage::Format format) {
    switch (format) {
    case QImage::Format_Indexed8: // an 8-bit palette
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

// Runs from the constructor, when the storage may not be registered or open yet; the default of 10
// then applies. A missing or non-numeric text gives the default too: toInt sets ok to false for
// "abc", while "25" gives 25.
int storedFetchLimit() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ToolsStorage>())
        return ServiceDishImages::kDefaultConcurrentFetches;
    const auto storage = di<ToolsStorage>();
    if (!storage->isOpen())
        return ServiceDishImages::kDefaultConcurrentFetches;
    bool ok = false;
    const int value =
        storage->getStringNullable(ServiceDishImages::keyConcurrentFetches).value_or(QString()).toInt(&ok);
    return ok ? value : ServiceDishImages::kDefaultConcurrentFetches;
}

} // namespace

QByteArray ServiceDishImages::acceptHeader() {
    return QByteArrayLiteral("image/png,image/bmp,image/jpg,image/tiff,image/gif,image/jpeg,image/webp");
}

ServiceDishImages::ServiceDishImages()
    : fetchLimit(storedFetchLimit()) {}

void ServiceDishImages::_checkDesign() {
    const std::optional<QString>& mode = di<ServiceZorvanDesign>()->designConfig().backgroundDish;
    if (mode == designMode_)
        return;
    designMode_ = mode;
    // Stored colours belong to the old mode: one taken from the left corner would be wrong once
    // the right corner is asked for.
    clearCache();
}

bool ServiceDishImages::takesColorFromPhoto() const {
    return designMode_ == kColorLeft || designMode_ == kColorRight;
}

// A default mode leaves the colour to the preset, a corner mode looks up the photo's stored
// colour, and other text is itself read as a colour, the same for every address. Text that is no
// colour gives none instead of an error.
std::optional<QColor> ServiceDishImages::getColor(const QString& url) {
    _checkDesign();
    if (isDefaultMode(designMode_))
        return std::nullopt;
    if (takesColorFromPhoto()) {
        if (url.isEmpty())
            return std::nullopt;
        const auto found = colors_.constFind(url);
        return found == colors_.constEnd() ? std::nullopt : std::optional<QColor>(*found);
    }
    try {
        const QColor color = ToolsMapper::asColor(*designMode_);
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void ServiceDishImages::clearCache() {
    colors_.clear();
}

// The address is taken by value, as a coroutine may resume after the caller's string is gone.
QCoro::Task<QList<QImage>> ServiceDishImages::getImageFile(QString url) {
    _checkDesign();
    QList<QImage> files;
    files.append(co_await _fetchAndCacheImage(url));
    co_return files;
}

QImage ServiceDishImages::getFileFromCache(const QString& url) const {
    return di<NetworkImageLoader>()->cached(url);
}

QCoro::Task<NetworkImageLoader::Loaded>
ServiceDishImages::downloadFile(QString url, QList<std::pair<QByteArray, QByteArray>> headers) {
    co_return co_await di<NetworkImageLoader>()->loadWithSource(url, headers);
}

QCoro::Task<QImage> ServiceDishImages::_fetchAndCacheImage(QString url) {
    ++activeFetches_;
    QElapsedTimer timer;
    timer.start();
    // Carries the error past the catch, so that success and failure share the one decrement of
    // activeFetches_ below.
    std::exception_ptr failure;
    QImage image;
    try {
        QList<std::pair<QByteArray, QByteArray>> headers;
        headers.append(std::make_pair(QByteArray("Accept"), acceptHeader()));
        const NetworkImageLoader::Loaded loaded = co_await downloadFile(url, headers);
        image = loaded.image;
        // Only a fetch that finds no colour for its address takes one (and announces it).
        if (takesColorFromPhoto() && !colors_.contains(url)) {
            // designMode_ is read after the wait, so a mode change noticed meanwhile decides the
            // corner. The colour is stored before the event goes out, so a listener can call
            // getColor right away.
            colors_.insert(url, extractColor(image, designMode_ == kColorLeft));
            EventDishImageLoaded event;
            event.url = url;
            di<ToolsEventBus>()->post(event);
        }
        // This fetch is still counted in activeFetches_, so a lone load logs a queue of 1.
        logI(QStringLiteral("Конец загрузки изображения. Время[%1 мс] Кеш[%2] Очередь[%3] url[%4]")
                 .arg(timer.elapsed())
                 .arg(loaded.fromCache ? QStringLiteral("true") : QStringLiteral("false"))
                 .arg(activeFetches_)
                 .arg(url));
    } catch (...) {
        failure = std::current_exception();
    }
    --activeFetches_;
    if (failure) {
        logE(QStringLiteral("Ошибка при загрузке изображения: ") + url, LogError(failure));
        std::rethrow_exception(failure);
    }
    co_return image;
}

QColor ServiceDishImages::extractColor(const QByteArray& bytes, bool left) {
    QBuffer buffer;
    // QBuffer accepts new data only while closed, so this comes before open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is told by the content, whatever the address ends with.
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("cannot decode image: " + reader.errorString().toStdString());
    return extractColor(image, left);
}

QColor ServiceDishImages::extractColor(const QImage& image, bool left) {
    if (image.isNull())
        throw std::runtime_error("no image");
    if (!isEightBitsPerChannel(image.format()))
        throw std::runtime_error("image is not 8 bits per channel (format " +
                                 std::to_string(static_cast<int>(image.format())) + ")");
    // Last row, first or last column: in an 800 x 600 photo left reads (0, 599) and right reads
    // (799, 599).
    const QColor pixel = image.pixelColor(left ? 0 : image.width() - 1, image.height() - 1);
    return QColor::fromRgb(pixel.red(), pixel.green(), pixel.blue(), pixel.alpha());
}
