/*
 * Resolves a design address to a packaged asset or a network address, gets its bytes and paints
 * them. The constructor calls load() once: asset bytes are stored on the spot, network bytes by a
 * coroutine that then asks for a repaint. paintEvent() decodes the stored bytes on each paint, as
 * SVG or raster by the flag set from the address's ending.
 */
#include "ui/designed/design_image_view.h"

#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/libs/zorvan_core/tools/zorvan_toolkit.h"
#include "support/libs/logger/log.h"
#include "support/tools/asset_bundle.h"
#include "support/tools/tools_async.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QUrl>

std::optional<DesignImageSource> DesignImageSource::fromAddress(const std::optional<QString>& address) {
    if (!address)
        return std::nullopt;
    const QString host = QUrl(ServiceZorvanBuildConfig::debugUrl()).host();
    if (ServiceZorvanBuildConfig::isDevConfig && !host.isEmpty()) {
        const QString url = ZorvanViews::useGlobalLinkIfNeed(*address, QStringLiteral("https://") + host);
        return DesignImageSource{true, url.toLower().endsWith(QLatin1String(".svg")), url};
    }
    // Only the part after the last slash counts: "a/b/logo.svg" gives "assets/images/logo.svg",
    // and a name without a slash is used whole.
    return asset(QStringLiteral("assets/images/") + address->split(QLatin1Char('/')).last());
}

DesignImageSource DesignImageSource::asset(const QString& key) {
    return DesignImageSource{false, key.toLower().endsWith(QLatin1String(".svg")), key};
}

DesignImageView::DesignImageView(DesignImageSource source, Fit fit, QWidget* parent)
    : QWidget(parent)
    , source_(std::move(source))
    , fit_(fit) {
    setAttribute(Qt::WA_TranslucentBackground);
    load();
}

void DesignImageView::load() {
    if (!source_.isNetwork) {
        bytes_ = AssetBundle::load(source_.location);
        return;
    }
    // The view and address are passed as parameters, not captured: parameters live in the
    // coroutine's frame, while captures would go with the temporary lambda at the first
    // suspension. The QPointer turns null if the view is destroyed during the download, hence the
    // check after the await.
    fireAndForget([](QPointer<DesignImageView> self, QString url) -> QCoro::Task<> {
        try {
            QByteArray bytes = co_await ZorvanTools::loadFile(QString(), url);
            if (self) {
                self->bytes_ = std::move(bytes);
                self->update();
            }
        } catch (const std::exception& error) {
            logW(QStringLiteral("Design image not loaded url[%1] error[%2]")
                     .arg(url, QString::fromUtf8(error.what())));
        }
    }(this, source_.location));
}

void DesignImageView::paintEvent(QPaintEvent*) {
    if (!bytes_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    QSizeF natural;
    QSvgRenderer svg;
    QImage image;
    if (source_.isSvg) {
        if (!svg.load(*bytes_))
            return;
        natural = svg.defaultSize();
    } else {
        if (!image.loadFromData(*bytes_))
            return;
        natural = image.size();
    }
    // The bottomWidth branch divides by the natural width, so an empty size must stop here.
    if (natural.isEmpty())
        return;
    QRectF target;
    if (fit_ == Fit::cover) {
        // A 100x50 picture in an 80x80 view becomes 160x80 and starts at x = -40; the clip cuts
        // the overhang.
        const QSizeF scaled = natural.scaled(size(), Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        p.setClipRect(rect());
    } else {
        // A 200x100 picture in a view 300 wide and 400 high is drawn 150 high from y = 250. One
        // taller than the view gets a negative top and loses its upper part.
        const double h = natural.height() * width() / natural.width();
        target = QRectF(0, height() - h, width(), h);
    }
    if (source_.isSvg)
        svg.render(&p, target);
    else
        p.drawImage(target, image);
}
