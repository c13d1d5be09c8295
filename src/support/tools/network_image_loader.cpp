/*
 * Loads pictures by address from memory, then the disk cache, then the network, and shares one
 * download among those who ask meanwhile. The load calls and preload look in memory_ first and
 * otherwise get a flight from fetch(), which starts a cache-only request. finish() decodes the
 * reply, repeats a failed cache attempt over the network, and at the end stores the image, drops
 * the flight from flights_ and completes it, which wakes the waiters. Both tables are keyed by the
 * address text and have no lock, so calls belong on the loader's thread.
 */
#include "support/tools/network_image_loader.h"

#include "support/app/app_support.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <utility>

namespace {
const char* const kEmptyAddress = "empty image address";

qsizetype costOf(const QImage& image) {
    // Cost in KiB, at least 1 so that tiny images still count against the bound: 2,000,000 bytes
    // cost 1953, 400 bytes cost 1.
    return qMax<qsizetype>(1, image.sizeInBytes() / 1024);
}

QImage decode(const QByteArray& bytes, QString& error) {
    if (bytes.isEmpty()) {
        error = QStringLiteral("empty response, no image");
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file's metadata, so that photos from a camera come out
    // upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        error =
            QStringLiteral("cannot decode image (%1 bytes): %2").arg(bytes.size()).arg(reader.errorString());
    return image;
}

// "HTTP 404 Not Found" for an answer with an error status, else empty.
QString statusFailure(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is invalid when no HTTP answer arrived, for example on a refused connection; the
    // caller then has to rely on the reply's own error.
    if (!status.isValid() || status.toInt() < 400)
        return {};
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // The reason phrase may be empty, and trimming then leaves "HTTP 404" without a trailing
    // space.
    return QStringLiteral("HTTP %1 %2").arg(status.toInt()).arg(reason).trimmed();
}

QString failureOf(QNetworkReply* reply) {
    const QString status = statusFailure(reply);
    return status.isEmpty() ? reply->errorString() : status;
}

// Deleted by the event loop: the last holder may let go while the flight is still signalling.
std::shared_ptr<NetworkImageFlight> newFlight() {
    return std::shared_ptr<NetworkImageFlight>(new NetworkImageFlight,
                                               [](NetworkImageFlight* flight) { flight->deleteLater(); });
}
} // namespace

NetworkImageError::NetworkImageError(const QString& url, const QString& reason)
    : std::runtime_error(reason.toStdString())
    , url_(url) {}

void NetworkImageFlight::complete(const QImage& image, const QString& error) {
    if (done_)
        return;
    // Set before the signal along with the result, because waiters read image() and error() while
    // it is being emitted. A second call changes nothing and signals nothing.
    done_ = true;
    image_ = image;
    error_ = error;
    Q_EMIT finished();
}

NetworkImageLoader::NetworkImageLoader(const QString& cacheDirectory, QObject* parent)
    : QObject(parent)
    , network_(new QNetworkAccessManager(this))
    , diskCache_(new QNetworkDiskCache(network_)) {
    diskCache_->setCacheDirectory(cacheDirectory);
    diskCache_->setMaximumCacheSize(kDiskCacheBytes);
    network_->setCache(diskCache_);
    setMemoryCacheLimit(kMemoryCacheBytes);
}

NetworkImageLoader::~NetworkImageLoader() {
    // Whoever still waits hears of it instead of waiting forever.
    const auto pending = std::exchange(flights_, {});
    for (const auto& flight : pending) {
        // Deleting the network manager below takes its replies along; a finished signal from one
        // of them must not reach finish() during destruction.
        if (flight->reply)
            flight->reply->disconnect(this);
        flight->complete({}, QStringLiteral("image loader closed"));
    }
    // Deleted here rather than left to the QObject base, while the loader's members still exist.
    // The disk cache is its child and goes with it.
    delete network_;
}

QString NetworkImageLoader::defaultCacheDirectory() {
    return QDir(AppSupport::dataDir()).filePath(QStringLiteral("image_cache"));
}

QString NetworkImageLoader::cacheDirectory() const {
    return diskCache_->cacheDirectory();
}

void NetworkImageLoader::setMemoryCacheLimit(qint64 bytes) {
    // Rounds down to whole KiB, so 1500 bytes become 1 and memoryCacheLimit() then reports 1024. A
    // negative limit counts as 0.
    memory_.setMaxCost(static_cast<qsizetype>(qMax<qint64>(0, bytes / 1024)));
}

qint64 NetworkImageLoader::memoryCacheLimit() const {
    return static_cast<qint64>(memory_.maxCost()) * 1024;
}

QImage NetworkImageLoader::cached(const QString& url) const {
    if (const QImage* image = memory_.object(url))
        return *image;
    return {};
}

QCoro::Task<QImage> NetworkImageLoader::load(QString url) {
    if (url.trimmed().isEmpty())
        throw NetworkImageError(url, QString::fromLatin1(kEmptyAddress));
    if (const QImage* image = memory_.object(url))
        co_return *image;
    // Only the flight is touched after waiting: the loader may be gone by then.
    std::shared_ptr<NetworkImageFlight> flight = fetch(url);
    // finished is emitted once per flight, so awaiting one that is already done would never
    // resume.
    if (!flight->isDone())
        co_await qCoro(flight.get(), &NetworkImageFlight::finished);
    if (!flight->error().isEmpty())
        throw NetworkImageError(url, flight->error());
    co_return flight->image();
}

QCoro::Task<NetworkImageLoader::Loaded>
NetworkImageLoader::loadWithSource(QString url, QList<std::pair<QByteArray, QByteArray>> headers) {
    if (url.trimmed().isEmpty())
        throw NetworkImageError(url, QString::fromLatin1(kEmptyAddress));
    Loaded loaded;
    // Images in memory are found by address alone, so the headers play no part in a hit.
    if (const QImage* image = memory_.object(url)) {
        loaded.image = *image;
        loaded.fromCache = true;
        co_return loaded;
    }
    std::shared_ptr<NetworkImageFlight> flight = fetch(url, headers);
    if (!flight->isDone())
        co_await qCoro(flight.get(), &NetworkImageFlight::finished);
    if (!flight->error().isEmpty())
        throw NetworkImageError(url, flight->error());
    loaded.image = flight->image();
    // Callers that joined the same flight all get the same answer.
    loaded.fromCache = flight->fromCache;
    co_return loaded;
}

void NetworkImageLoader::load(const QString& url, QObject* context, Callback done) {
    if (!context)
        context = this;
    if (url.trimmed().isEmpty()) {
        QTimer::singleShot(0, context, [done] { done({}, QString::fromLatin1(kEmptyAddress)); });
        return;
    }
    if (const QImage* image = memory_.object(url)) {
        // The image is copied into the callback because the cache may evict its entry before the
        // timer fires. The copy shares the pixels.
        QTimer::singleShot(0, context, [done, image = *image] { done(image, {}); });
        return;
    }
    std::shared_ptr<NetworkImageFlight> flight = fetch(url);
    // The connection holds the flight until it fires or the context goes.
    connect(
        flight.get(), &NetworkImageFlight::finished, context,
        [flight, done] { done(flight->image(), flight->error()); }, Qt::SingleShotConnection);
}

void NetworkImageLoader::preload(const QStringList& urls) {
    for (const QString& url : urls) {
        if (url.trimmed().isEmpty() || memory_.contains(url))
            continue;
        // The returned pointer can be dropped, since flights_ keeps the flight alive until it
        // ends. An address listed twice joins the flight already running.
        fetch(url);
    }
}

std::shared_ptr<NetworkImageFlight>
NetworkImageLoader::fetch(const QString& url, const QList<std::pair<QByteArray, QByteArray>>& headers) {
    if (const auto found = flights_.constFind(url); found != flights_.constEnd())
        return *found;
    auto flight = newFlight();
    flight->headers = headers;
    // Entered before the request starts, because finish() looks the flight up by address and
    // ignores a reply without one.
    flights_.insert(url, flight);
    request(url, *flight, Source::cache);
    return flight;
}

void NetworkImageLoader::request(const QString& url, NetworkImageFlight& flight, Source source) {
    QNetworkRequest request{QUrl(url)};
    // A picture once downloaded is shown from the disk cache, however old it is (the network's
    // own freshness rules would send most pictures back to the server): a changed picture comes
    // with a new address. Only what the cache does not have goes to the network.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, source == Source::cache
                                                                         ? QNetworkRequest::AlwaysCache
                                                                         : QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(kTransferTimeoutMs);
    for (const auto& [name, value] : flight.headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = network_->get(request);
    // The second attempt overwrites the first reply here, which is how finish() recognises the
    // current one.
    flight.reply = reply;
    connect(reply, &QNetworkReply::finished, this,
            [this, url, reply, source] { finish(url, reply, source); });
}

void NetworkImageLoader::finish(const QString& url, QNetworkReply* reply, Source source) {
    reply->deleteLater();
    // A copy of the pointer, so the flight outlives its removal from flights_ until complete() has
    // returned.
    const std::shared_ptr<NetworkImageFlight> flight = flights_.value(url);
    if (!flight || flight->reply != reply)
        return;
    QString error;
    QImage image;
    if (reply->error() != QNetworkReply::NoError)
        error = failureOf(reply);
    else if (const QString status = statusFailure(reply); !status.isEmpty())
        error = status;
    else
        image = decode(reply->readAll(), error);

    // A plain cache miss arrives as ContentNotFoundError with Source::cache: there is nothing to
    // remove, and the network is asked. A cached entry that does not decode is removed first, or
    // PreferCache would serve it again.
    if (image.isNull()) {
        // Nothing unusable stays in the cache to be served again.
        if (reply->error() != QNetworkReply::ContentNotFoundError || source == Source::network)
            diskCache_->remove(QUrl(url));
        if (source == Source::cache) {
            // The flight stays in flights_ and uncompleted, so waiters notice nothing of the first
            // failure and its error text is dropped.
            request(url, *flight, Source::network);
            return;
        }
    } else {
        // The cache owns the new image and deletes it at once if it costs more than the whole
        // bound; the flight still delivers its own copy.
        memory_.insert(url, new QImage(image), costOf(image));
        flight->fromCache = source == Source::cache;
    }
    // Removed before completing, so that a waiter asking for the address again from its callback
    // starts afresh instead of joining a flight whose signal has passed.
    flights_.remove(url);
    flight->complete(image, error);
}
