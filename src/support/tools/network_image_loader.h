#pragma once

#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

// Why an address gave no picture: it is empty, the download failed (network or HTTP status), or
// the bytes are not an image. what() is the reason alone; the address is kept apart.
class NetworkImageError : public std::runtime_error {
public:
    NetworkImageError(const QString& url, const QString& reason);

    const QString& url() const { return url_; }
    QString reason() const { return QString::fromUtf8(what()); }

private:
    QString url_;
};

// One download of one address, shared by everyone who asks for it while it runs.
class NetworkImageFlight : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return done_; }
    const QImage& image() const { return image_; }
    // Empty when the image arrived.
    const QString& error() const { return error_; }

    void complete(const QImage& image, const QString& error);

    QPointer<QNetworkReply> reply;
    // Sent with every request of this flight (set by whoever started it).
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The image came from the disk cache, not the network.
    bool fromCache = false;

Q_SIGNALS:
    void finished();

private:
    bool done_ = false;
    QImage image_;
    QString error_;
};

// Every network picture of the display comes through here: one HTTP client with one disk cache
// (kept across restarts, answered from before the network), one download per address however many
// views wait for it, and the last decoded images kept in memory so a page drawn again needs no
// decoding. Lives on the UI thread; nothing blocks.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    // image is null exactly when error is not empty.
    using Callback = std::function<void(const QImage& image, const QString& error)>;

    static constexpr qint64 kDiskCacheBytes = 256LL * 1024 * 1024;
    static constexpr qint64 kMemoryCacheBytes = 160LL * 1024 * 1024;
    static constexpr int kTransferTimeoutMs = 30000;

    explicit NetworkImageLoader(const QString& cacheDirectory = defaultCacheDirectory(),
                                QObject* parent = nullptr);
    ~NetworkImageLoader() override;

    // "image_cache" in the display's data folder.
    static QString defaultCacheDirectory();

    // The decoded image of the address; throws NetworkImageError when there is none.
    QCoro::Task<QImage> load(QString url);
    // The same with a callback, always called later (never from inside this call) and only while
    // the context object lives.
    void load(const QString& url, QObject* context, Callback done);
    // A loaded picture and where it came from: the memory or disk cache, or the network.
    struct Loaded {
        QImage image;
        bool fromCache = false;
    };
    // Like load, telling where the picture came from. The headers go with the request when this
    // call starts the download (one already under way is joined as it is).
    QCoro::Task<Loaded> loadWithSource(QString url, QList<std::pair<QByteArray, QByteArray>> headers = {});

    // Starts the downloads that are not already done or under way; failures are left to whoever
    // loads the address later.
    void preload(const QStringList& urls);

    // The decoded image when it is in memory now, else a null image.
    QImage cached(const QString& url) const;
    bool isLoading(const QString& url) const { return flights_.contains(url); }
    // Addresses being fetched now (a screenshot can wait for none).
    int pendingCount() const { return static_cast<int>(flights_.size()); }

    // Bound on the decoded images kept in memory (the least recently used go first).
    void setMemoryCacheLimit(qint64 bytes);
    qint64 memoryCacheLimit() const;
    QString cacheDirectory() const;

private:
    // Where one attempt looks: the disk cache alone, then the network.
    enum class Source { cache, network };

    std::shared_ptr<NetworkImageFlight> fetch(const QString& url,
                                              const QList<std::pair<QByteArray, QByteArray>>& headers = {});
    void request(const QString& url, NetworkImageFlight& flight, Source source);
    void finish(const QString& url, QNetworkReply* reply, Source source);

    QNetworkAccessManager* network_;
    QNetworkDiskCache* diskCache_;
    // Cost in KiB, so that the bound fits the cache's counter on every platform.
    QCache<QString, QImage> memory_;
    QHash<QString, std::shared_ptr<NetworkImageFlight>> flights_;
};
