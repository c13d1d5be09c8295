/*
 * Shows the current client's picture over a placeholder child widget, the whole clipped to a round
 * shape. refresh(), also run by showEvent(), compares the client's address with url_, starts
 * load() when it changed, then brings the placeholder into line with the design and places the
 * children. load() fills image_ at once from the cache or later from a callback. Whether image_ is
 * null is the state the parts share: paintEvent() draws only when it is set, and the placeholder
 * is visible only while it is not.
 */
#include "views/home/widget_profile_image.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/services/service_app_context.h"
#include "support/libs/logger/log.h"
#include "support/tools/network_image_loader.h"
#include "ui/designed/widget_app_icon.h"
#include "views/widgets/rounded_clip_effect.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QString kDefaultPlaceholder = QStringLiteral("assets/images/profile_male.svg");

// An absent context, order or client gives an empty address, the same as a client without a
// picture, so callers need no null checks.
QString clientImageUrl() {
    const AppContext* context = di<ServiceAppContext>()->context();
    return context && context->order && context->order->client ? context->order->client->imageUrl : QString();
}

bool samePlaceholder(const WidgetProfileImage::Placeholder& a, const WidgetProfileImage::Placeholder& b) {
    if (a.tinted != b.tinted || a.source.has_value() != b.source.has_value())
        return false;
    // Both sides are known to agree on having a source here, so testing one of them guards both
    // dereferences.
    return !a.source ||
           (a.source->isNetwork == b.source->isNetwork && a.source->location == b.source->location);
}

} // namespace

ProfileImageStyle ProfileImageStyle::current() {
    ProfileImageStyle style;
    style.placeholderTint = configSwitch([](const DesignConfigBasic& c) { return c.colorDark606060; },
                                         [](const DesignConfigClassic& c) { return c.colorDark808080; },
                                         [](const DesignConfigModern& c) { return c.colorBasicD0D0D0; });
    style.placeholderBackground =
        configSwitch([](const DesignConfigBasic& c) { return c.colorBasicD8D8D8; },
                     [](const DesignConfigClassic& c) { return c.colorSuperDark303030; },
                     [](const DesignConfigModern& c) { return c.colorBasic202020; });
    return style;
}

// The placeholder's ground in the preset's avatar colour, as the owner's style has it when drawn.
class ProfilePlaceholderBox : public QWidget {
public:
    // Holds a reference to the owner's style, not a copy, so the ground changes with it; the box
    // must not paint once the owner's members are gone.
    ProfilePlaceholderBox(const DesignedStyle<ProfileImageStyle>& style, QWidget* parent)
        : QWidget(parent)
        , style_(style) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), style_->placeholderBackground); }

private:
    const DesignedStyle<ProfileImageStyle>& style_;
};

WidgetProfileImage::WidgetProfileImage(QSizeF size, double spacing, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , spacing_(spacing)
    , placeholder_(new ProfilePlaceholderBox(style_, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Corner radius 999: a circle in a square box, a pill in any other.
    setGraphicsEffect(new RoundedClipEffect(
        [](const QRectF& box) { return std::min(box.width(), box.height()) / 2; }, this));
    resize(sizeHint());
}

// With none of the three avatars set, the result has no source and the built-in figure is tinted.
// With only a male or female one set, the same figure comes back as a plain asset source,
// untinted.
WidgetProfileImage::Placeholder WidgetProfileImage::placeholderFor(const DesignConfig& design) {
    if (!design.avatarPlaceholderFemale && !design.avatarPlaceholderMale && !design.avatarPlaceholderNeutral)
        return {std::nullopt, true};
    // Of the brand's three only the neutral one is drawn.
    if (design.avatarPlaceholderNeutral)
        return {DesignImageSource::fromAddress(design.avatarPlaceholderNeutral), false};
    return {DesignImageSource::asset(kDefaultPlaceholder), false};
}

void WidgetProfileImage::setBoxSize(QSizeF size) {
    if (size == size_)
        return;
    size_ = size;
    // Only the size hint changes here. The real rectangle follows when the widget is resized, and
    // resizeEvent() then places the children again.
    updateGeometry();
    placeChildren();
}

QSize WidgetProfileImage::sizeHint() const {
    // Rounded up so that a fractional box is not cut: 47.2 becomes 48.
    return {static_cast<int>(std::ceil(size_.width())), static_cast<int>(std::ceil(size_.height()))};
}

bool WidgetProfileImage::isPlaceholderShown() const {
    // Asks for the placeholder's own hidden flag, so the answer holds even while a parent is not
    // on screen.
    return !placeholder_->isHidden();
}

bool WidgetProfileImage::isInStep() const {
    // shownPlaceholder_ is empty until the first refresh(), so a new view counts as out of step.
    if (url_ != clientImageUrl() || !shownPlaceholder_ ||
        !samePlaceholder(*shownPlaceholder_, placeholderFor(di<ServiceZorvanDesign>()->designConfig())))
        return false;
    const auto* icon = dynamic_cast<const WidgetAppIcon*>(placeholderPicture_);
    // A placeholder that is not an icon has no tint to compare.
    return !icon || icon->effectiveColor() == style_->placeholderTint;
}

void WidgetProfileImage::refresh() {
    const QString url = clientImageUrl();
    // Only a change repaints: the view is see-through and clipped by an effect, so each repaint
    // of it repaints the card beneath as well.
    if (url != url_) {
        url_ = url;
        // The old picture goes before the new one is asked for, so one client's picture does not
        // stay up for the next. url_ is set first because the load callback compares against it.
        image_ = QImage();
        if (!url_.isEmpty())
            load(url_);
        update();
    }
    applyPlaceholder();
    // Decided after load(), which may already have filled image_ from the cache.
    placeholder_->setVisible(image_.isNull());
    placeChildren();
}

void WidgetProfileImage::load(const QString& url) {
    auto loader = di<NetworkImageLoader>();
    const QImage cached = loader->cached(url);
    if (!cached.isNull()) {
        image_ = cached;
        return;
    }
    loader->load(url, this, [this, url](const QImage& image, const QString& error) {
        // An answer for an earlier address can arrive after the client changed; it must not
        // replace the newer picture.
        if (url != url_)
            return;
        if (!error.isEmpty()) {
            // The placeholder stays.
            logW(QStringLiteral("Avatar not loaded url[%1] error[%2]").arg(url, error));
            // url_ keeps the failed address, so a later refresh() with the same address does not
            // ask for it again.
            return;
        }
        image_ = image;
        placeholder_->setVisible(false);
        update();
    });
}

void WidgetProfileImage::applyPlaceholder() {
    const Placeholder wanted = placeholderFor(di<ServiceZorvanDesign>()->designConfig());
    if (!shownPlaceholder_ || !samePlaceholder(*shownPlaceholder_, wanted)) {
        // Deleting the old picture also takes it out of placeholder_; on the first run the pointer
        // is null and the delete does nothing.
        delete placeholderPicture_;
        if (wanted.source)
            placeholderPicture_ =
                new DesignImageView(*wanted.source, DesignImageView::Fit::cover, placeholder_);
        else
            placeholderPicture_ =
                new WidgetAppIcon(kDefaultPlaceholder, size_.width(), std::nullopt, {}, placeholder_);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        placeholderPicture_->show();
        shownPlaceholder_ = wanted;
    }
    // The tint follows the preset in force.
    if (auto* icon = dynamic_cast<WidgetAppIcon*>(placeholderPicture_))
        icon->setColor(style_->placeholderTint);
}

void WidgetProfileImage::placeChildren() {
    if (placeholder_->geometry() != rect())
        placeholder_->setGeometry(rect());
    if (placeholderPicture_) {
        const QRectF inner = QRectF(rect()).adjusted(spacing_, spacing_, -spacing_, -spacing_);
        // Rounds outwards to whole pixels: a spacing of 2.5 in a box of 100 gives an inner range
        // of 2.5 to 97.5 and a child from 2 to 98.
        const QRect aligned = inner.toAlignedRect();
        if (placeholderPicture_->geometry() != aligned)
            placeholderPicture_->setGeometry(aligned);
    }
}

void WidgetProfileImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The client or the design may have changed while the view was hidden.
    refresh();
}

void WidgetProfileImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void WidgetProfileImage::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    // Covers the box: scaled to fill it, the overflow cut off evenly.
    const QRectF inner = QRectF(rect()).adjusted(spacing_, spacing_, -spacing_, -spacing_);
    // A 400x200 picture in a 100x100 box scales to 200x100, and the target starts 50 to the left
    // of the box. The clip set below cuts those 50 pixels on each side.
    const QSizeF scaled = QSizeF(image_.size()).scaled(inner.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(inner.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(inner);
    painter.drawImage(target, image_);
}
