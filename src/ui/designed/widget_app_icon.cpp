/*
 * Draws an SVG asset as a silhouette in a single colour and runs a callback on a tap. paintEvent()
 * works from a kept picture and calls render() again only when that picture's pixel size, ratio or
 * colour differs from what is wanted now, so a design change reaches an icon without its own
 * colour at its next paint. render() does not touch the kept picture.
 */
#include "ui/designed/widget_app_icon.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "support/tools/asset_bundle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

WidgetAppIconStyle WidgetAppIconStyle::current() {
    return {configSwitch([](const DesignConfigBasic& c) { return c.color101010; },
                         [](const DesignConfigClassic& c) { return c.colorBasicD8D8D8; },
                         [](const DesignConfigModern& c) { return c.colorBasic202020; })};
}

WidgetAppIcon::WidgetAppIcon(QString assetPath, double width, std::optional<QColor> color,
                             std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , assetPath_(std::move(assetPath))
    , width_(width)
    , color_(std::move(color))
    , onTap_(std::move(onTap)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor WidgetAppIcon::effectiveColor() const {
    return color_.value_or(style_->color);
}

QImage WidgetAppIcon::render(const QSize& size) const {
    const auto bytes = AssetBundle::load(assetPath_);
    if (!bytes)
        return {};
    QSvgRenderer svg(*bytes);
    if (!svg.isValid() || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.setAspectRatioMode(Qt::KeepAspectRatio);
    svg.render(&p);
    // Keep the shape, replace its colours.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn keeps the alpha already drawn: with an opaque tint, a half-covered edge pixel stays
    // half transparent, so edges remain smooth.
    p.fillRect(image.rect(), effectiveColor());
    return image;
}

QSize WidgetAppIcon::sizeHint() const {
    const int side = static_cast<int>(std::ceil(width_));
    return {side, side};
}

void WidgetAppIcon::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const QColor color = effectiveColor();
    if (shown_.size() != pixels || shown_.devicePixelRatio() != ratio || shownColor_ != color) {
        shown_ = render(pixels);
        // The picture holds physical pixels: 24 logical at ratio 1.5 are rendered as 36, and the
        // ratio makes drawImage lay them over 24 again.
        shown_.setDevicePixelRatio(ratio);
        shownColor_ = color;
    }
    if (shown_.isNull())
        return;
    QPainter(this).drawImage(QPointF(0, 0), shown_);
}

void WidgetAppIcon::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the icon before letting go cancels the tap.
    if (onTap_ && rect().contains(event->position().toPoint()))
        onTap_();
    QWidget::mouseReleaseEvent(event);
}
