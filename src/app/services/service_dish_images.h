#pragma once

#include "support/tools/network_image_loader.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QProperty>
#include <QString>
#include <optional>
#include <stdexcept>

// Every dish photo is loaded through here, on top of the shared image loader (its disk and memory
// caches and shared downloads). When the design's "background_dish" asks for it, the card colour
// is taken from a bottom corner pixel of the photo and kept per address.
class ServiceDishImages {
public:
    static inline const QString keyConcurrentFetches =
        QStringLiteral("ServiceDishImages.keyConcurrentFetches");
    static constexpr int kDefaultConcurrentFetches = 10;
    // The media types a photo may come in, most wanted first.
    static QByteArray acceptHeader();

    ServiceDishImages();

    // The photo of the address, as a one-element list. Throws NetworkImageError when it cannot be
    // had (the view shows its error form).
    QCoro::Task<QList<QImage>> getImageFile(QString url);
    // Straight to the shared loader: the decoded picture in memory (null if none), and a download.
    QImage getFileFromCache(const QString& url) const;
    QCoro::Task<NetworkImageLoader::Loaded> downloadFile(QString url,
                                                         QList<std::pair<QByteArray, QByteArray>> headers);

    // The card background for the photo of the address, or none for the preset's colour.
    std::optional<QColor> getColor(const QString& url);
    // Forgets every colour taken.
    void clearCache();

    // The colour of the bottom-left (left) or bottom-right pixel. Throws std::runtime_error when the
    // bytes are no image or the image is not 8 bits per channel.
    static QColor extractColor(const QByteArray& bytes, bool left);
    static QColor extractColor(const QImage& image, bool left);

    // Clears the colours when the design's "background_dish" differs from the value seen last.
    void _checkDesign();

    const std::optional<QString>& designMode() const { return designMode_; }
    int activeFetches() const { return activeFetches_; }
    bool hasCachedColor(const QString& url) const { return colors_.contains(url); }

    // Read from storage; nothing enforces it yet: fetches are few and the loader shares them.
    QProperty<int> fetchLimit;

private:
    QCoro::Task<QImage> _fetchAndCacheImage(QString url);
    bool takesColorFromPhoto() const;

    QHash<QString, QColor> colors_;
    std::optional<QString> designMode_;
    int activeFetches_ = 0;
};
