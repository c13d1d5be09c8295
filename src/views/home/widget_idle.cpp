#include "views/home/widget_idle.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/network_image_loader.h"
#include "ui/designed/widget_app_scaffold.h"
#include "views/debug/zorvan_debug_overlay.h"
#include "views/widgets/banded_painting.h"
#include "views/widgets/widget_slider_indicator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Pictures kept fitted to the page: the two a move shows at once and the next one.
constexpr int kFittedPages = 4;

// The image scaled to cover the whole page and cut to it around its centre.
QPixmap coverFit(const QImage& image, QSize page, qreal pixelRatio) {
    const QSize target = page * pixelRatio;
    if (image.isNull() || target.isEmpty())
        return {};
    QImage fitted = image.size() == target
                        ? image
                        : image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    if (fitted.size() != target)
        fitted = fitted.copy((fitted.width() - target.width()) / 2, (fitted.height() - target.height()) / 2,
                             target.width(), target.height());
    QPixmap pixmap = QPixmap::fromImage(std::move(fitted));
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}
} // namespace

WidgetIdleStyle WidgetIdleStyle::current() {
    WidgetIdleStyle style;
    style.backgroundColor = configSwitch([](const DesignConfigBasic& c) { return c.colorBasicF8F8F8; },
                                         [](const DesignConfigClassic& c) { return c.colorPlain000000; },
                                         [](const DesignConfigModern& c) { return c.colorPlain000000; });
    return style;
}

// The page view: paints the pages and turns mouse drags (and the touches the platform turns into
// them) into swipes. Its state lives in WidgetIdle and its pager.
class IdlePageView : public QWidget {
public:
    IdlePageView(WidgetIdle* idle)
        : idle_(idle) {
        // The view paints every pixel itself (pictures, or the page ground where a picture is
        // missing or see-through): each frame of a turn then repaints this view alone, not the
        // scaffold's full-screen ground beneath it as well.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        idle_->paintPages(painter);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        idle_->pagesResized();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            idle_->pager_.pressed(event->position().x());
        event->accept();
    }
    // The second press of a double tap still holds the page, but the double tap itself belongs to
    // the home screen (it shows the service buttons).
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        mousePressEvent(event);
        event->ignore();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        idle_->pager_.dragged(event->position().x());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            idle_->pager_.released();
        event->accept();
    }

private:
    WidgetIdle* idle_;
};

WidgetIdle::WidgetIdle(QWidget* parent)
    : QWidget(parent)
    , pager_(EndlessPager::Hooks{
                 .count = [this] { return slideCount(); },
                 .swipeable = [this] { return slideCount() > 0; },
                 .active = [this] { return isVisible(); },
                 .pageWidth = [this] { return pages_->width(); },
                 .moved = [this] { pageMoved(); },
                 // Each frame of a turn repaints the whole screen: 30 of them a second.
                 .animationFrameMs = 30,
             },
             EndlessPager::Durations{&advanceMs, &animationMs, &settleMs})
    , fitted_(kFittedPages) {
    pages_ = new IdlePageView(this);
    indicator_ = new WidgetSliderIndicator(pages_);
    scaffold_ = new WidgetAppScaffold(pages_, style_->backgroundColor, std::nullopt, false, this);
    scaffold_->setObjectName(QStringLiteral("HomeScreen_ScaffoldKey"));
    debugOverlay_ = ZorvanDebugOverlay::overlay(scaffold_, [] {
        return std::optional<DebugPayload>(DebugPayload(QStringLiteral("WidgetIdleState")));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(debugOverlay_);
}

WidgetIdle::~WidgetIdle() = default;

QWidget* WidgetIdle::pageView() const {
    return pages_;
}

QStringList WidgetIdle::slides() const {
    return di<ServiceAppContext>()->getGreetingPromoImages();
}

void WidgetIdle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Each showing starts again at the first slide.
    pager_.halt();
    pager_.place(0);
    currentIndex_ = 0;
    goneAnnounced_ = false;
    preloaded_.clear();
    sync();
    pager_.restartAdvance();
    pages_->update();
}

void WidgetIdle::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    pager_.halt();
}

void WidgetIdle::pageMoved() {
    const int count = slideCount();
    if (count > 0) {
        currentIndex_ = indexForPage(pager_.page(), count);
        indicator_->setState(count, currentIndex_);
    }
    pages_->update();
}

void WidgetIdle::sync() {
    const QStringList list = slides();
    const int count = static_cast<int>(list.size());
    if (count == 0) {
        indicator_->setState(0, 0);
        if (!goneAnnounced_) {
            goneAnnounced_ = true;
            // After the frame in progress: the home screen rebuilds what holds this view.
            QTimer::singleShot(0, this, [this] {
                if (slideCount() == 0 && onSlidesGone_)
                    onSlidesGone_();
            });
        }
        return;
    }
    goneAnnounced_ = false;
    // Every slide is fetched ahead when the show starts, and again when a context brings others.
    if (list != preloaded_ && isVisible()) {
        preloaded_ = list;
        di<NetworkImageLoader>()->preload(list);
    }
    currentIndex_ = indexForPage(pager_.page(), count);
    indicator_->setState(count, currentIndex_);
    const QSize size = indicator_->sizeHint();
    const QRect place((pages_->width() - size.width()) / 2,
                      pages_->height() - qRound(ext::h(20)) - size.height(), size.width(), size.height());
    if (indicator_->geometry() != place)
        indicator_->setGeometry(place);
    scaffold_->setBackgroundColor(style_->backgroundColor);
}

QPixmap WidgetIdle::pageImage(const QString& url) const {
    if (const QPixmap* fitted = fitted_.object(url))
        return *fitted;
    const QImage image = di<NetworkImageLoader>()->cached(url);
    if (image.isNull())
        return {};
    QPixmap fitted = coverFit(image, pages_->size(), pages_->devicePixelRatioF());
    if (!fitted.isNull())
        fitted_.insert(url, new QPixmap(fitted));
    return fitted;
}

void WidgetIdle::requestImage(const QString& url) {
    if (loading_.contains(url))
        return;
    loading_.insert(url);
    di<NetworkImageLoader>()->load(url, this, [this, url](const QImage& image, const QString& error) {
        loading_.remove(url);
        if (error.isEmpty())
            onImageLoaded(url, image);
        else
            onImageFailed(url, error);
    });
}

void WidgetIdle::onImageLoaded(const QString& url, const QImage& image) {
    // Kept here as well: the loader's memory may have let it go again by the next frame.
    const QPixmap fitted = coverFit(image, pages_->size(), pages_->devicePixelRatioF());
    if (!fitted.isNull())
        fitted_.insert(url, new QPixmap(fitted));
    pages_->update();
}

void WidgetIdle::onImageFailed(const QString& url, const QString& error) {
    logE(QStringLiteral("Failed show ") + url, LogError(error));
    auto contexts = di<ServiceAppContext>();
    if (!isVisible() || contexts->failedImageUrls().contains(url))
        return;
    contexts->addFailedImageUrl(url);
    sync();
    pages_->update();
}

void WidgetIdle::pagesResized() {
    fitted_.clear();
    sync();
}

void WidgetIdle::paintPages(QPainter& painter) {
    // The slides and the indicator are read as the frame is drawn.
    sync();
    const QStringList list = slides();
    const int count = static_cast<int>(list.size());
    const int width = pages_->width();
    const QRect whole = pages_->rect();
    if (count == 0 || width <= 0) {
        BandedPainting::fill(painter, whole, style_->backgroundColor);
        return;
    }
    const double position = pager_.page();
    const int first = static_cast<int>(std::floor(position));
    const int left = qRound(-(position - first) * width);
    for (int k = 0; k < 2; ++k) {
        const int x = left + k * width;
        if (x >= width)
            break;
        const QString& url = list[(first + k) % count];
        const QPixmap picture = pageImage(url);
        // Only the page ground shows while a picture loads, and under a see-through one.
        if (picture.isNull() || picture.hasAlphaChannel())
            BandedPainting::fill(painter, QRect(x, 0, width, whole.height()) & whole,
                                 style_->backgroundColor);
        if (picture.isNull())
            requestImage(url);
        else
            BandedPainting::drawPixmap(painter, QPoint(x, 0), picture);
    }
    // The next slide is made ready before it comes.
    const QString& next = list[(first + 1) % count];
    if (pageImage(next).isNull())
        requestImage(next);
}
