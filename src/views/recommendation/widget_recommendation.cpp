/*
 * Paints a dish card by hand: ground, photo, name, and a row with weight and price. All geometry
 * is worked out from the card's width, so resizing and painting share one calculation. The first
 * show subscribes to image events and starts the photo load, whose result comes back later and
 * swaps the shimmer for the photo or the placeholder. The name's size is measured on show and
 * resize, shared through the group, and read again at painting. Text colours are adjusted to the
 * ground and kept until the ground or a text size changes.
 */
#include "views/recommendation/widget_recommendation.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/tools/text_legibility.h"
#include "app/libs/zorvan_core/tools/tools_rich_text.h"
#include "app/models/events.h"
#include "app/services/service_dish_images.h"
#include "app/tools/tools_mapper_decimal.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_event_bus.h"
#include "ui/designed/widget_dish_placeholder.h"
#include "ui/designed/widget_shimmer_placeholder.h"
#include "views/recommendation/dish_name_size_group.h"
#include "views/widgets/rounded_clip_effect.h"
#include "views/widgets/text_cut_report.h"
#include "views/widgets/text_floor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

const QChar kNoBreakSpace(0x00A0);
constexpr double kReferenceWidth = 176;
constexpr double kLineHeight = 7.0 / 6.0;
constexpr double kMinNameSize = 10;
constexpr double kMaxNameSize = 40;
constexpr double kDefaultCornerRadius = 15;

// The dish name's look, also used by the basic weight text.
TextStyle withNameVariations(TextStyle style) {
    style.wght = 600;
    style.wdth = 80;
    return style;
}

QString currencySign() {
    // The no-break space is part of the string, so the gap before the sign is measured and drawn
    // with it.
    return QString(kNoBreakSpace) + ext::toUpperCaseIfDefault(QStringLiteral("₽"));
}

// The address and the callback are taken by value because the coroutine may still be running after
// the caller has returned. The callback is reached on success and on failure alike.
QCoro::Task<> fetchPhoto(QString url, std::function<void(const QImage&, bool)> done) {
    QImage image;
    bool failed = false;
    try {
        const QList<QImage> files = co_await di<ServiceDishImages>()->getImageFile(url);
        // An empty list gives a null image here, which the next line counts as a failure.
        image = files.value(0);
        failed = image.isNull();
    } catch (...) {
        // Already logged by the service; the card shows its placeholder.
        failed = true;
    }
    done(image, failed);
}

} // namespace

RecommendationStyle RecommendationStyle::current() {
    const auto& design = di<ServiceZorvanDesign>()->designConfig();
    RecommendationStyle style;
    style.textStyle = configSwitch([](const DesignConfigBasic& c) { return c.styleSmall12; },
                                   [](const DesignConfigClassic& c) { return c.styleSmall12; },
                                   [](const DesignConfigModern& c) { return c.styleSmall12; });
    style.weightLooksLikeName = isBasic();
    style.cardColor = configSwitch([](const DesignConfigBasic& c) { return c.colorPlainFFFFFF; },
                                   [](const DesignConfigClassic& c) { return c.colorPlain000000; },
                                   [](const DesignConfigModern& c) { return c.colorPlain000000; });
    style.nameColor = configSwitch(
        [](const DesignConfigBasic& c) { return c.color101010; },
        [](const DesignConfigClassic& c) { return c.colorBasicD8D8D8; },
        [](const DesignConfigModern& c) { return isDark() ? c.colorBasic202020 : c.colorBasicF0F0F0; });
    style.nameKey = configSwitch([](const DesignConfigBasic&) { return "basic_3"; },
                                 [](const DesignConfigClassic&) { return "basic_2"; },
                                 [](const DesignConfigModern&) { return isDark() ? "basic_3" : "basic_1"; });
    style.weightColor = configSwitch([](const DesignConfigBasic& c) { return c.colorDark606060; },
                                     [](const DesignConfigClassic& c) { return c.colorDark808080; },
                                     [](const DesignConfigModern& c) { return c.colorBasicD0D0D0; });
    style.weightKey = configSwitch([](const DesignConfigBasic&) { return "dark_1"; },
                                   [](const DesignConfigClassic&) { return "dark_1"; },
                                   [](const DesignConfigModern&) { return "basic_2"; });
    const auto modernPrice = [](const DesignConfigModern& c) {
        return isDark() ? c.colorBasic202020 : c.colorSecondaryFFDC60;
    };
    const char* modernPriceKey = isDark() ? "basic_3" : "secondary";
    const bool brandCard = design.backgroundDish.has_value();
    // The configured price colour applies only without a brand card. Each branch sets the colour
    // and its key as a pair, and both are handed on together when inks are made, so a change to
    // one needs the other.
    if (!brandCard && design.productListPriceTextColor) {
        style.priceColor = *design.productListPriceTextColor;
        style.priceKey = "product_list_price_text_color";
    } else if (!brandCard) {
        style.priceColor =
            configSwitch([](const DesignConfigBasic& c) { return c.colorGeneralFF1E1E; },
                         [](const DesignConfigClassic& c) { return c.colorGeneralD1B155; }, modernPrice);
        style.priceKey = isModern() ? modernPriceKey : "general";
    } else {
        // On a card coloured by the brand or the photo, the price keeps to colours that read on it.
        style.priceColor =
            configSwitch([](const DesignConfigBasic& c) { return c.color101010; },
                         [](const DesignConfigClassic& c) { return c.colorGeneralD1B155; }, modernPrice);
        style.priceKey = isBasic() ? "basic_3" : isModern() ? modernPriceKey : "general";
    }
    // The currency sign takes the weight's colour, except on a brand card in the basic design,
    // where it takes the same dark colour as the price.
    const bool darkCurrency = brandCard && isBasic();
    style.currencyColor = darkCurrency ? di<ServiceZorvanDesign>()->basic().color101010 : style.weightColor;
    style.currencyKey = darkCurrency ? "basic_3" : style.weightKey;
    style.coverPhoto = design.getProductImageShape() == ProductImageShape::rectangle;
    return style;
}

WidgetRecommendation::WidgetRecommendation(Recommendation recommendation, bool single,
                                           std::shared_ptr<DishNameSizeGroup> group, QWidget* parent)
    : QWidget(parent)
    , recommendation_(std::move(recommendation))
    , single_(single)
    , group_(std::move(group))
    , style_(RecommendationStyle::current()) {
    // The card and everything on it (photo, placeholders) take its rounded shape.
    setGraphicsEffect(new RoundedClipEffect([this](const QRectF&) { return cornerRadius(); }, this));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and the card would lose its
    // proportions.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

WidgetRecommendation::~WidgetRecommendation() {
    *alive_ = false;
    // The event callback holds a bare pointer to the card, so the subscription has to end before
    // the card does.
    if (subscription_)
        subscription_->unsubscribe();
    // Leaving the group lets the remaining names grow if this card held the smallest size.
    if (group_)
        group_->remove(this);
}

double WidgetRecommendation::aspectRatio() const {
    return single_ ? 427.0 / 548.0 : 176.0 / 225.0;
}

// A grouped card 352 wide comes out 450 high, from the ratio of 176 to 225.
int WidgetRecommendation::heightForWidth(int width) const {
    return static_cast<int>(std::lround(width / aspectRatio()));
}

QString WidgetRecommendation::weightText(const Recommendation& recommendation) {
    QString text;
    // A weight of zero or less gives no number, but a unit is still added if there is one. With
    // neither, the text is empty and painting skips it.
    if (recommendation.weight > Decimal())
        text = ToolsMapperDecimal::roundPrice_optionalDot(recommendation.weight);
    if (!recommendation.weightType.isEmpty())
        text += kNoBreakSpace + recommendation.weightType;
    return text;
}

QString WidgetRecommendation::priceText(const Recommendation& recommendation) {
    return ToolsMapperDecimal::roundPrice_optionalDot(recommendation.price);
}

QString WidgetRecommendation::nameText() const {
    return ext::toUpperCaseIfDefault(ToolsRichText::prepareDishName(recommendation_.name));
}

// The service is asked on every call, so a colour it comes to know later is picked up at the next
// repaint. Until then the design's card colour stands in.
QColor WidgetRecommendation::backgroundColor() const {
    return di<ServiceDishImages>()->getColor(recommendation_.imageUrl).value_or(style_.cardColor);
}

double WidgetRecommendation::cornerRadius() const {
    // The brand's own radius, not scaled to the display.
    return di<ServiceZorvanDesign>()->designConfig().roundedCard.value_or(kDefaultCornerRadius);
}

QColor WidgetRecommendation::priceColor() const {
    return inksOn(backgroundColor()).price;
}

QColor WidgetRecommendation::currencyColor() const {
    return inksOn(backgroundColor()).currency;
}

QColor WidgetRecommendation::nameColor() const {
    return inksOn(backgroundColor()).name;
}

QColor WidgetRecommendation::weightColor() const {
    return inksOn(backgroundColor()).weight;
}

double WidgetRecommendation::nameFontSize() const {
    // The group's size can lie below what this card may use, so the card's own least size wins:
    // with 10 from the group and a least size of 11, the name is drawn at 11.
    const double shared = group_ ? group_->size(fittingNameSize_) : fittingNameSize_;
    return std::max(shared, leastNameSize());
}

bool WidgetRecommendation::isShimmerShown() const {
    return shimmer_ && !shimmer_->isHidden();
}

bool WidgetRecommendation::isPlaceholderShown() const {
    return placeholder_ && !placeholder_->isHidden();
}

const WidgetRecommendation::Floors& WidgetRecommendation::floors() const {
    // The floors follow the display: measured again when its scale changes.
    const double scale = ext::f(1);
    // The measuring is done once per display scale, since layoutFor asks for these values many
    // times during one paint.
    if (floors_.scale != scale) {
        floors_.scale = scale;
        floors_.name = TextFloor::pixelSize(nameFont(12));
        const TextStyle weight = withNameVariations(style_.textStyle);
        // Weight and price share one row size, so where the weight uses the name's look, the
        // larger of the two fonts' floors must hold for both.
        floors_.row =
            std::max(TextFloor::pixelSize(style_.textStyle.withSize(12).toFont()),
                     style_.weightLooksLikeName ? TextFloor::pixelSize(weight.withSize(12).toFont()) : 0.0);
    }
    return floors_;
}

// Stacks the card from both ends: the photo from the top, the row up from the bottom, and the name
// in what is left. For a grouped card 352 wide the unit is 2, the height 450 and the padding 32.
// The photo takes 270, and a row size of 24 gives a row 28 high starting at 390. The name then
// begins at 302 and ends a small display-scaled gap above the row.
WidgetRecommendation::Layout WidgetRecommendation::layoutFor(double width) const {
    Layout layout;
    layout.unit = width / kReferenceWidth;
    const double a = layout.unit;
    const double height = width / aspectRatio();
    // A single card pads by the display's scale, a grouped one by its own width, so the two do not
    // shrink alike.
    const double padding = single_ ? ext::w(40) : 16 * a;
    const double bottomGap = single_ ? ext::h(14) : 0;
    // The weight and price are small already: where 12 per 176 falls under the reading floor,
    // the floor holds them.
    layout.rowSize = std::max(12 * a, floors().row);
    // The name's own least size is 10; where the reading floor lies above it, the floor holds.
    layout.leastNameSize = std::max(kMinNameSize, floors().name);
    const double rowHeight = layout.rowSize * kLineHeight;
    const double rowTop = height - padding - bottomGap - rowHeight;
    layout.photo = QRectF(0, 0, width, 135 * a);
    layout.row = QRectF(padding, rowTop, width - 2 * padding, rowHeight);
    const double nameTop = layout.photo.bottom() + padding;
    // When the row is held up by its floor on a small card, it can meet the name's top. The height
    // then stops at zero rather than going negative.
    layout.name = QRectF(padding, nameTop, width - 2 * padding, std::max(0.0, rowTop - ext::h(10) - nameTop));
    return layout;
}

QFont WidgetRecommendation::nameFont(double size) const {
    return withNameVariations(style_.textStyle).withSize(size).toFont();
}

QFont WidgetRecommendation::rowFont() const {
    return style_.textStyle.withSize(layoutFor(width()).rowSize).toFont();
}

QFont WidgetRecommendation::weightFont() const {
    TextStyle style = style_.textStyle.withSize(layoutFor(width()).rowSize);
    if (style_.weightLooksLikeName)
        style = withNameVariations(style);
    return style.toFont();
}

double WidgetRecommendation::leastNameSize() const {
    return layoutFor(width()).leastNameSize;
}

// Cuts the name at the size it is drawn at, not at its own fitting size. The drawn size is not
// above the measured one, so dots appear only where even the least size was too wide.
QString WidgetRecommendation::shownName() const {
    const Layout layout = layoutFor(width());
    return QFontMetricsF(nameFont(nameFontSize()))
        .elidedText(nameText(), Qt::ElideRight, layout.name.width());
}

// Finds this card's own fitting size and hands it to the group, which may then redraw the other
// cards. It has to run again whenever the width changes, because the start size, the least size
// and the name's box all depend on it.
void WidgetRecommendation::measureName() {
    if (width() <= 0)
        return;
    const Layout layout = layoutFor(width());
    const QString text = nameText();
    // From the style's size (never above 40) down in steps of 1 to the least size; what does not
    // fit on its line there ends with "…".
    const double least = layout.leastNameSize;
    // The start is 12 per unit, held between 10 and 40 and then raised to the least size. A unit
    // of 2 starts at 24, a unit of 4 at 40 instead of 48, and a unit of 0.5 at 10 instead of 6.
    double size = std::max(std::clamp(12 * layout.unit, kMinNameSize, kMaxNameSize), least);
    while (size > least) {
        const QFontMetricsF metrics(nameFont(size));
        // The name must fit in width, while for height the smaller of the design's line height and
        // the font's own is enough. At size 24 the design's line is 28 high.
        if (metrics.horizontalAdvance(text) <= layout.name.width() &&
            std::min(size * kLineHeight, metrics.height()) <= layout.name.height())
            break;
        // The last step lands exactly on the least size: from 10.5 with a least of 10 it goes to
        // 10, not 9.5. The loop then ends without testing that size.
        size = std::max(least, size - 1);
    }
    fittingNameSize_ = size;
    if (group_)
        group_->report(this, size);
}

// The result is kept because painting and the colour getters ask for the same set again and again.
// The key holds the ground and both text sizes, as these are the inputs that vary; the style is
// taken at construction. The returned reference is good until a call with a different key.
const WidgetRecommendation::Inks& WidgetRecommendation::inksOn(const QColor& ground) const {
    const double nameSize = nameFontSize();
    const double rowSize = layoutFor(width()).rowSize;
    if (!inks_ || inks_->ground != ground || inks_->nameSize != nameSize || inks_->rowSize != rowSize) {
        inks_ = Inks{ground,
                     nameSize,
                     rowSize,
                     TextLegibility::on(ground, style_.nameColor, nameSize, style_.nameKey),
                     TextLegibility::on(ground, style_.weightColor, rowSize, style_.weightKey),
                     TextLegibility::on(ground, style_.priceColor, rowSize, style_.priceKey),
                     TextLegibility::on(ground, style_.currencyColor, rowSize, style_.currencyKey)};
    }
    return *inks_;
}

// Centres the largest square in the photo box. In a box of 176 by 135 the side is 135 and the
// square starts 20.5 from the left.
QRectF WidgetRecommendation::placeholderRect() const {
    const QRectF photo = layoutFor(width()).photo;
    const double side = std::min(photo.width(), photo.height());
    return QRectF(photo.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
}

void WidgetRecommendation::placeChildren() {
    // Rounds outwards to whole pixels, so the shimmer covers the photo box up to its fractional
    // edges.
    const QRect photo = layoutFor(width()).photo.toAlignedRect();
    if (shimmer_) {
        // The fixed height must be renewed first: Qt holds a widget's geometry to its minimum and
        // maximum size, so the height of an earlier width would win over the new box.
        shimmer_->setFixedHeight(photo.height());
        shimmer_->setGeometry(photo);
    }
    // The placeholder covers the box it is given: a square one shows the square picture whole.
    if (placeholder_)
        placeholder_->setGeometry(placeholderRect().toRect());
}

void WidgetRecommendation::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hiding and showing the card again must neither subscribe twice nor load the photo again.
    if (mounted_)
        return;
    mounted_ = true;
    // Subscribed before the load begins, so an event raised during loading reaches the card. The
    // redraw matters even when the photo is here already, because the ground colour is asked for
    // again while painting.
    subscription_ =
        di<ToolsEventBus>()->subscribe<EventDishImageLoaded>([this](const EventDishImageLoaded& loaded) {
            if (loaded.url == recommendation_.imageUrl)
                ext::redrawIfMounted(this);
        });
    // Without an address there is nothing to load, so the card goes straight to the placeholder
    // and no shimmer is made.
    if (recommendation_.imageUrl.isEmpty()) {
        photoMissing_ = true;
        showPlaceholder();
    } else {
        startLoad();
    }
    measureName();
}

// Shows what the cache has at once and fetches in either case, so a fetched image replaces the
// cached one when it arrives. The shimmer is made only when the cache gave nothing.
void WidgetRecommendation::startLoad() {
    photo_ = di<ServiceDishImages>()->getFileFromCache(recommendation_.imageUrl);
    loading_ = true;
    if (photo_.isNull()) {
        shimmer_ = new WidgetShimmerPlaceholder(layoutFor(width()).photo.height(), this);
        placeChildren();
        shimmer_->show();
    }
    // The load can finish after the card is gone. The weak pointer expires with the card's own
    // shared one, and the callback then returns before touching any member.
    const std::weak_ptr<bool> alive = alive_;
    fireAndForget(fetchPhoto(recommendation_.imageUrl, [this, alive](const QImage& image, bool failed) {
        if (alive.expired())
            return;
        onPhoto(image, failed);
    }));
}

void WidgetRecommendation::onPhoto(const QImage& image, bool failed) {
    loading_ = false;
    if (shimmer_)
        shimmer_->hide();
    if (failed) {
        // A failed fetch also drops a picture taken from the cache, so that it is not painted
        // beneath the placeholder.
        photo_ = QImage();
        showPlaceholder();
        // The flag makes the extra repaint happen once. It waits for the next turn of the event
        // loop, and since the card is the timer's context, Qt drops the call if the card is
        // destroyed first.
        if (!photoMissing_) {
            photoMissing_ = true;
            QTimer::singleShot(0, this, [this] { update(); });
        }
        return;
    }
    photo_ = image;
    update();
}

void WidgetRecommendation::showPlaceholder() {
    if (!placeholder_) {
        // The pointer has to be set before placeChildren runs, as that skips a placeholder that
        // does not exist yet.
        placeholder_ = new WidgetDishPlaceholder(width(), this);
        placeChildren();
    }
    placeholder_->show();
}

void WidgetRecommendation::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Children and name are both placed from the new width, which the widget already has when this
    // event arrives.
    placeChildren();
    measureName();
}

void WidgetRecommendation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor ground = backgroundColor();
    // The ground fills the whole rectangle, and the clip effect set in the constructor rounds the
    // corners.
    painter.fillRect(rect(), ground);
    const Layout layout = layoutFor(width());
    // Taken once for the whole paint with the ground just drawn, so the text colours match the
    // surface they lie on.
    const Inks& inks = inksOn(ground);

    if (!photo_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Square photos are shown whole; rectangular ones cover the box and are cut evenly.
        const bool cover = style_.coverPhoto;
        // A square photo of 400 in a box of 176 by 135 is drawn at 135 by 135 when shown whole.
        // When covering, it becomes 176 by 176 and loses 20.5 at the top and at the bottom.
        const QSizeF scaled =
            QSizeF(photo_.size())
                .scaled(layout.photo.size(), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const QRectF target(layout.photo.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        painter.save();
        // A covering photo is larger than its box, and without the clip it would run into the
        // name. The restore below lifts the clip again before the text is drawn.
        painter.setClipRect(layout.photo);
        painter.drawImage(target, photo_);
        painter.restore();
    }

    // The name at the group's size, on its one line.
    const double nameSize = nameFontSize();
    painter.setFont(nameFont(nameSize));
    painter.setPen(inks.name);
    painter.drawText(
        QRectF(layout.name.left(), layout.name.top(), layout.name.width(), nameSize * kLineHeight),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName());

    // Weight on the left, price and currency on the right; the price is never cut.
    const QFont priceFont = rowFont();
    const QFontMetricsF priceMetrics(priceFont);
    const QString price = priceText(recommendation_);
    const QString currency = currencySign();
    const double currencyWidth = priceMetrics.horizontalAdvance(currency);
    const double priceWidth = priceMetrics.horizontalAdvance(price) + currencyWidth;
    // The price is drawn at its full width whatever the row allows, so its width is checked
    // against the whole row here.
    TextCutReport::check(QStringLiteral("WidgetRecommendation.price"), price + currency, priceWidth,
                         layout.row.width());

    const QString weight = weightText(recommendation_);
    if (!weight.isEmpty()) {
        const QFont font = weightFont();
        // The weight gets what the price leaves, less a small gap. In a row 144 wide with a price
        // of 60, that is 84 minus the gap. A wide price can make it negative, hence the limits to
        // zero below.
        const double available = layout.row.width() - priceWidth - ext::w(5);
        const QString shown =
            QFontMetricsF(font).elidedText(weight, Qt::ElideRight, std::max(0.0, available));
        painter.setFont(font);
        painter.setPen(inks.weight);
        painter.drawText(
            QRectF(layout.row.left(), layout.row.top(), std::max(0.0, available), layout.row.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    painter.setFont(priceFont);
    // Price and sign are set from the right edge and drawn separately because their colours can
    // differ. With the row ending at 160, a total width of 60 and a sign of 15, the price runs
    // from 100 to 145 and the sign from there to 160.
    const double priceLeft = layout.row.right() - priceWidth;
    painter.setPen(inks.price);
    painter.drawText(QRectF(priceLeft, layout.row.top(), priceWidth - currencyWidth, layout.row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, price);
    painter.setPen(inks.currency);
    painter.drawText(
        QRectF(layout.row.right() - currencyWidth, layout.row.top(), currencyWidth, layout.row.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, currency);
}
