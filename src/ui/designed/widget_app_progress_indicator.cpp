/*
 * Paints a waiting indicator from a frame timer that asks for repaints and a clock that gives the
 * angle. Each paint asks kind() what the configuration wants, then draws a still picture file, an
 * SVG, the turning dots or nothing. The angle comes from elapsed time and not from a frame count,
 * so late or dropped frames do not slow the turn. Only the dots use it.
 */
#include "ui/designed/widget_app_progress_indicator.h"

#include "app/app_assets.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "support/tools/asset_bundle.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <numbers>

WidgetAppProgressIndicatorStyle WidgetAppProgressIndicatorStyle::current() {
    WidgetAppProgressIndicatorStyle style;
    style.dotColor = configSwitch([](const DesignConfigBasic& c) { return c.colorGeneralFF1E1E; },
                                  [](const DesignConfigClassic& c) { return c.colorGeneralD1B155; },
                                  [](const DesignConfigModern& c) { return c.colorSecondaryFFDC60; });
    // Modern alone gets square dots.
    style.roundDots = !isModern();
    return style;
}

WidgetAppProgressIndicator::WidgetAppProgressIndicator(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    frames_.setInterval(kFrameMs);
    frames_.setTimerType(Qt::PreciseTimer);
    connect(&frames_, &QTimer::timeout, this, [this] { update(); });
    // Started here as well as in showEvent(), so that angle() has a valid clock before the first
    // show.
    clock_.start();
}

// Turns only while shown: a hidden indicator would still wake the UI thread at every frame.
void WidgetAppProgressIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event that comes while the timer runs must not restart the clock, or the dots would
    // jump back to angle zero.
    if (!frames_.isActive()) {
        clock_.restart();
        frames_.start();
    }
}

void WidgetAppProgressIndicator::hideEvent(QHideEvent* event) {
    frames_.stop();
    QWidget::hideEvent(event);
}

// Only the last segment of the configured name counts: "brand/loader.svg" becomes
// "assets/images/loader.svg". A known extension whose asset is absent gives empty, while no name
// or another extension gives dots. The path is handed out whenever a name is set, even if the
// result is empty or dots.
WidgetAppProgressIndicator::Kind WidgetAppProgressIndicator::kind(QString* assetPath) {
    const auto& file = di<ServiceZorvanDesign>()->designConfig().preloaderFile;
    if (!file || file->isEmpty())
        return Kind::dots;
    const QString path = QStringLiteral("assets/images/") + file->split(QLatin1Char('/')).last();
    if (assetPath)
        *assetPath = path;
    // Lower case serves the extension test alone; the asset is looked up under its name as
    // written.
    const QString lower = path.toLower();
    const bool exists = di<ServiceAssets>()->isAssetExists(path);
    if (lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg")))
        return exists ? Kind::image : Kind::empty;
    if (lower.endsWith(QLatin1String(".svg")))
        return exists ? Kind::svg : Kind::empty;
    return Kind::dots;
}

// The remainder wraps the turn: 250 ms and 1250 ms both give a quarter turn, pi / 2.
double WidgetAppProgressIndicator::angle() const {
    // One turn a second.
    return 2 * std::numbers::pi * double(clock_.elapsed() % 1000) / 1000.0;
}

// The side of 30 is that of the dot group in paintDots(), 12 + 6 + 12; if ext::f returns 30 for
// it, the diagonal is 42.4 and the hint 43. Keep the numbers in step.
QSize WidgetAppProgressIndicator::sizeHint() const {
    // Room for the dots' diagonal while they turn.
    const int side = static_cast<int>(std::ceil(ext::f(30) * std::numbers::sqrt2));
    return {side, side};
}

void WidgetAppProgressIndicator::setGround(const QColor& ground) {
    // WA_OpaquePaintEvent promises Qt that every pixel gets painted, which only a fully opaque
    // fill in paintEvent() can keep. Any other colour clears the ground and makes the widget
    // translucent again.
    const bool opaque = ground.isValid() && ground.alpha() == 255;
    ground_ = opaque ? ground : QColor();
    setAttribute(Qt::WA_TranslucentBackground, !opaque);
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    update();
}

void WidgetAppProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (ground_.isValid())
        p.fillRect(rect(), ground_);
    p.setRenderHint(QPainter::Antialiasing);
    QString path;
    switch (kind(&path)) {
    case Kind::empty:
        return;
    case Kind::image: {
        const auto bytes = AssetBundle::load(path);
        QImage image;
        if (bytes && image.loadFromData(*bytes)) {
            // Fits the whole picture inside and centres it: 200 x 100 in a 40 x 40 widget becomes
            // 40 x 20, placed 10 down.
            const QSize fitted = image.size().scaled(size(), Qt::KeepAspectRatio);
            const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                               fitted);
            p.drawImage(target, image);
            return;
        }
        paintDots(p); // an unreadable image falls back to the dots
        return;
    }
    case Kind::svg: {
        const auto bytes = AssetBundle::load(path);
        if (bytes) {
            QSvgRenderer svg(*bytes);
            svg.setAspectRatioMode(Qt::KeepAspectRatio);
            svg.render(&p, rect());
        }
        return;
    }
    case Kind::dots:
        paintDots(p);
        return;
    }
}

void WidgetAppProgressIndicator::paintDots(QPainter& p) {
    const WidgetAppProgressIndicatorStyle& style = style_.get();
    const double dot = ext::f(12);
    const double gap = ext::f(6);
    const double group = 2 * dot + gap;
    p.save();
    // The origin moves to the centre before the rotation, so the group turns about its own middle.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle() * 180.0 / std::numbers::pi);
    p.setPen(Qt::NoPen);
    p.setBrush(style.dotColor);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            // With dots of 12 and a gap of 6 the boxes start at -15 and 3, so the group spans -15
            // to 15 evenly around the origin.
            const QRectF box(-group / 2 + column * (dot + gap), -group / 2 + row * (dot + gap), dot, dot);
            if (style.roundDots)
                p.drawEllipse(box);
            else
                p.drawRect(box);
        }
    }
    p.restore();
}
