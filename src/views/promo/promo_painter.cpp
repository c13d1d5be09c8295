#include "views/promo/promo_painter.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "views/promo/widget_promo_name.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Modern: the picture's inset and the share of the card its dark tone covers.
constexpr double kModernInset = 10;
constexpr double kModernToneShare = 63.0 / 110.0;
constexpr double kModernNameInset = 35;
// A tag is 30 high, and never less than its text with 5 above and below: on larger screens the
// text outgrew the box and ran into the next tag.
constexpr double kModernTagHeight = 30;
constexpr double kModernTagPad = 6;
double modernTagHeight(const QFont& font) {
    return std::max(kModernTagHeight, std::ceil(QFontMetricsF(font).height()) + 10);
}

std::optional<QColor> bannerLabelTextColor() {
    return di<ServiceZorvanDesign>()->designConfig().bannerLabelTextColor;
}
} // namespace

std::unique_ptr<PromoPainter> PromoPainter::current() {
    if (isModern())
        return std::make_unique<PromoPainterModern>();
    if (isBasic())
        return std::make_unique<PromoPainterBasic>();
    return std::make_unique<PromoPainterClassic>();
}

void PromoPainter::paintGround(QPainter&, const QRectF&) const {}

bool PromoPainter::bannerLabelTextColorSet() {
    return bannerLabelTextColor().has_value();
}

QColor PromoPainter::tagTextOn(const QColor& ground, const QColor& designed, double needed) const {
    // A brand's own label colour stays as the brand set it.
    if (brandLabelColor_)
        return designed;
    return ColorContrast::readableOn(ground, {designed, QColor(Qt::black), QColor(Qt::white)}, needed);
}

QFontMetricsF PromoPainter::beginTags(QPainter& painter) const {
    painter.setPen(Qt::NoPen);
    painter.setFont(tags_.font);
    return QFontMetricsF(tags_.font);
}

void PromoPainter::writeTag(QPainter& painter, const QRectF& box, double pad, const QString& shown,
                            const QColor& ground) const {
    painter.setPen(tagTextOn(ground, tags_.textColor));
    painter.drawText(box.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// --- Basic ---------------------------------------------------------------------------------------

PromoPainterBasic::PromoPainterBasic() {
    const auto& basic = di<ServiceZorvanDesign>()->basic();
    tags_ = {sharedStyleSmall12().toFont(), basic.colorGeneralFF1E1E, basic.color101010,
             basic.colorBasicF8F8F8};
}

QRectF PromoPainterBasic::nameBox(const QSizeF& card, int, bool onlyPromotion, const WidgetPromoName&) const {
    const double top = ext::h(20) + ext::h(20) + ext::h(10);
    const double bottom = card.height() - 20 - (onlyPromotion ? 0 : 40);
    return QRectF(ext::w(20), top, card.width() - 2 * ext::w(20), bottom - top);
}

QList<QRectF> PromoPainterBasic::paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                                              double) const {
    QList<QRectF> rects;
    const int count = static_cast<int>(tags.size());
    if (count == 0)
        return rects;
    const QFontMetricsF metrics = beginTags(painter);
    const double height = ext::h(20);
    const double pad = ext::w(5);
    double x = ext::w(20);
    const double right = card.width() - ext::w(20);
    const double y = ext::h(20);
    for (int i = 0; i < count && x < right; ++i) {
        const QString shown = metrics.elidedText(tags[i], Qt::ElideRight, std::max(0.0, right - x - 2 * pad));
        const QRectF box(x, y, std::min(right - x, metrics.horizontalAdvance(shown) + 2 * pad), height);
        rects << box;
        painter.setPen(Qt::NoPen);
        painter.setBrush(tagColor(i));
        painter.drawRoundedRect(box, 4, 4);
        writeTag(painter, box, pad, shown, tagColor(i));
        x = box.right() + ext::w(5);
    }
    return rects;
}

// --- Classic -------------------------------------------------------------------------------------

PromoPainterClassic::PromoPainterClassic() {
    const auto& classic = di<ServiceZorvanDesign>()->classic();
    groundColor_ = classic.colorPlain000000;
    frameColor_ = classic.colorSecondary625225;
    tags_ = {sharedStyleSmall12().toFont(), classic.colorGeneralD1B155, classic.colorBasic080808,
             bannerLabelTextColor().value_or(classic.colorBasicD8D8D8)};
}

QRectF PromoPainterClassic::nameBox(const QSizeF& card, int tagCount, bool, const WidgetPromoName&) const {
    const double top = ext::h(30) + ext::h(5) + (tagCount > 0 ? 20 : 0) + ext::h(25);
    return QRectF(ext::w(20) + 25, top, card.width() - 2 * ext::w(20) - 50, card.height() - top);
}

void PromoPainterClassic::paintGround(QPainter& painter, const QRectF& card) const {
    // The classic card stands on black ground; the others show the bar beneath the picture.
    painter.fillRect(card, groundColor_);
}

QList<QRectF> PromoPainterClassic::paintOverlay(QPainter& painter, const QSizeF& card,
                                                const QStringList& tags, double) const {
    const double W = card.width();
    const double H = card.height();
    const double t = 1.5;
    const double inset = 20;
    const double bottomLength = ext::w(100);
    painter.fillRect(QRectF(inset, inset, W - 2 * inset, t), frameColor_);
    painter.fillRect(QRectF(inset, inset, t, H - 2 * inset), frameColor_);
    painter.fillRect(QRectF(W - inset - t, inset, t, H - 2 * inset), frameColor_);
    painter.fillRect(QRectF(inset, H - inset - t, bottomLength, t), frameColor_);
    painter.fillRect(QRectF(W - inset - bottomLength, H - inset - t, bottomLength, t), frameColor_);

    QList<QRectF> rects;
    const int count = static_cast<int>(tags.size());
    if (count == 0)
        return rects;
    const QFontMetricsF metrics = beginTags(painter);
    // The row ends 15 short of the padded right edge; the tags keep their order.
    const double left = ext::w(20);
    double right = W - ext::w(20) - 15;
    const double y = ext::h(30) + ext::h(5);
    QList<double> widths;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        widths << metrics.horizontalAdvance(tags[i]) + 10;
        total += widths.last();
    }
    double x = std::max(left, right - total);
    for (int i = 0; i < count && x < right; ++i) {
        const double boxWidth = std::min(widths[i], right - x);
        const QRectF box(x, y, boxWidth, 20);
        const QString shown = metrics.elidedText(tags[i], Qt::ElideRight, std::max(0.0, boxWidth - 10));
        rects << box;
        painter.fillRect(box, tagColor(i));
        writeTag(painter, box, 5, shown, tagColor(i));
        x += boxWidth;
    }
    return rects;
}

// --- Modern --------------------------------------------------------------------------------------

PromoPainterModern::PromoPainterModern() {
    const auto& modern = di<ServiceZorvanDesign>()->modern();
    frameColor_ = modern.colorBasicD0D0D0;
    tags_ = {sharedStyleSmall14().toFont(), modern.colorGeneralFF6060, modern.colorSecondaryFFDC60,
             bannerLabelTextColor().value_or(modern.colorSecondaryFFDC60)};
    tagHeight_ = modernTagHeight(tags_.font);
}

QString PromoPainterModern::tagText(const QString& tag) const {
    // Only the modern labels follow the design's capitals.
    return ext::toUpperCaseIfDefault(tag);
}

QRectF PromoPainterModern::pictureRect(const QRectF& card) const {
    return card.adjusted(kModernInset, kModernInset, -kModernInset, -kModernInset);
}

QRectF PromoPainterModern::nameBox(const QSizeF& card, int tagCount, bool,
                                   const WidgetPromoName& name) const {
    const double left = 20 + kModernNameInset;
    const double textWidth = std::max(1.0, card.width() - 2 * left);
    const double tagsHeight = tagCount * tagHeight_;
    const double room = std::max(1.0, card.height() - 30 - tagsHeight - 10 - 2 * kModernNameInset);
    const double textHeight = std::min(room, name.textHeight(QSizeF(textWidth, room)));
    return QRectF(left, kModernNameInset, textWidth, textHeight);
}

QList<QRectF> PromoPainterModern::paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                                               double nameBottom) const {
    const double W = card.width();
    const double H = card.height();
    const QRectF picture = pictureRect(QRectF(QPointF(0, 0), card));
    const QRectF tone(picture.left(), picture.top(), picture.width(), H * kModernToneShare);
    QLinearGradient gradient(0, tone.top(), 0, tone.bottom());
    gradient.setColorAt(0, QColor(0, 0, 0, 255));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(tone, gradient);
    painter.fillRect(QRectF(0, 0, 45, 2), frameColor_);
    painter.fillRect(QRectF(W - 45, 0, 45, 2), frameColor_);
    painter.fillRect(QRectF(0, 0, 2, H), frameColor_);
    painter.fillRect(QRectF(W - 2, 0, 2, H), frameColor_);
    painter.fillRect(QRectF(0, H - 1.5, 20, 1.5), frameColor_);
    painter.fillRect(QRectF(W - 20, H - 2, 20, 2), frameColor_);

    QList<QRectF> rects;
    const int count = static_cast<int>(tags.size());
    const QFontMetricsF metrics(tags_.font);
    const double maxWidth = std::max(0.0, W - 40);
    double y = nameBottom + 1 + 10;
    for (int i = 0; i < count; ++i) {
        const QColor border = tagColor(i);
        // Outlined tags stand on the card's dark tone over the picture; they need a wider margin
        // than a flat ground gives, since the picture shows through.
        const QColor text = tagTextOn(Qt::black, i == 0 ? tags_.firstColor : tags_.textColor, 7.0);
        const QString shown = metrics.elidedText(tags[i], Qt::ElideRight, std::max(0.0, maxWidth - 20));
        const double boxWidth = std::min(maxWidth, metrics.horizontalAdvance(shown) + 20);
        const QRectF box((W - boxWidth) / 2, y, boxWidth, tagHeight_);
        rects << box;
        // Below a long name the tags reach past the dark tone onto the picture: each stands on a
        // veil of the tone's colour so that its text reads on any picture.
        painter.setPen(QPen(border, 2));
        painter.setBrush(QColor(0, 0, 0, 200));
        painter.drawRect(box.adjusted(1, 1, -1, -1));
        painter.setFont(tags_.font);
        painter.setPen(text);
        painter.drawText(QRectF(box.left() + 10, box.top() + kModernTagPad, box.width() - 20,
                                box.height() - kModernTagPad),
                         Qt::AlignLeft | Qt::AlignTop, shown);
        y += box.height();
    }
    return rects;
}
