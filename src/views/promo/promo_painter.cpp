/*
 * Lays out and draws a promotion card in the manner of the basic, classic or modern preset. The
 * lists run in step: tagBoxes makes boxes from the tags in order, tagInks returns one ink for each
 * box, and paintOverlay joins tag, box and ink by index, so all must come from the same tags.
 * Basic and classic may return fewer boxes than tags when the row is full. In the modern preset
 * the bottom of nameBox's box is what places the tags. The constructors read the design into
 * tags_, and measuring and drawing share that font, so the two agree.
 */
#include "views/promo/promo_painter.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "app/libs/zorvan_core/tools/text_legibility.h"
#include "views/promo/promo_ground.h"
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
// A font 24.4 high gives 25 + 10 = 35, while one 18 high would give 28 and stays at 30.
double modernTagHeight(const QFont& font) {
    return std::max(kModernTagHeight, std::ceil(QFontMetricsF(font).height()) + 10);
}

const char* const kBrandLabelKey = "banner_label_text_color";

// Empty when the design sets no such colour; the constructors then fall back to the preset's own
// colour and key.
std::optional<QColor> bannerLabelTextColor() {
    return di<ServiceZorvanDesign>()->designConfig().bannerLabelTextColor;
}

// A font sized in points reports a pixel size of -1, so its height stands in.
double pixelSize(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height();
}
} // namespace

// Classic is what remains when neither check holds, so a further preset would need its own check
// before the last line.
std::unique_ptr<PromoPainter> PromoPainter::current() {
    if (isModern())
        return std::make_unique<PromoPainterModern>();
    if (isBasic())
        return std::make_unique<PromoPainterBasic>();
    return std::make_unique<PromoPainterClassic>();
}

// Drawing nothing is the default: classic overrides only the ground, modern only the tone, and
// basic neither.
void PromoPainter::paintGround(QPainter&, const QRectF&) const {}

void PromoPainter::paintTone(QPainter&, const QSizeF&) const {}

QList<PromoTagInk> PromoPainter::tagInks(const PromoGround&, const QList<QRectF>& boxes) const {
    // A tag stands on its own ground: its text is judged there.
    QList<PromoTagInk> inks;
    // The boxes serve only for their count here. The fill stays transparent, since the tag's
    // colour is already behind the text.
    for (int i = 0; i < boxes.size(); ++i)
        inks << PromoTagInk{
            TextLegibility::on(tagColor(i), tagTextColor(i), pixelSize(tags_.font), tagTextKey(i))};
    return inks;
}

// Sets the pen alone: the caller must have set the painter's font and cut the text to the box less
// both pads.
void PromoPainter::writeTag(QPainter& painter, const QRectF& box, double pad, const QString& shown,
                            const QColor& ink) const {
    painter.setPen(ink);
    painter.drawText(box.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// --- Basic ---------------------------------------------------------------------------------------

PromoPainterBasic::PromoPainterBasic() {
    const auto& basic = di<ServiceZorvanDesign>()->basic();
    // Filled by position in the order of TagLook's fields; as neighbours share a type, swapping
    // two fields there would swap colours without an error.
    tags_ = {sharedStyleSmall12().toFont(),
             basic.colorGeneralFF1E1E,
             basic.color101010,
             basic.colorBasicF8F8F8,
             basic.colorBasicF8F8F8,
             "basic_1",
             "basic_1"};
}

// The top repeats the tags' offset and height from tagBoxes plus a gap of 10, so these numbers
// must change together. With one pixel to the unit, a card 200 high has its name from 50 to 140,
// or to 180 when the promotion is the only one.
QRectF PromoPainterBasic::nameBox(const QSizeF& card, int, bool onlyPromotion, const WidgetPromoName&) const {
    const double top = ext::h(20) + ext::h(20) + ext::h(10);
    const double bottom = card.height() - 20 - (onlyPromotion ? 0 : 40);
    return QRectF(ext::w(20), top, card.width() - 2 * ext::w(20), bottom - top);
}

// Fills one row from the left and stops when it is full, so later tags may get no box. With one
// pixel to the unit on a card 200 wide, the row runs from 20 to 180: a text 60 wide takes 20 to
// 90, the next tag starts at 95 and its text is cut to 75.
QList<QRectF> PromoPainterBasic::tagBoxes(const QSizeF& card, const QStringList& tags, double) const {
    QList<QRectF> boxes;
    const QFontMetricsF metrics(tags_.font);
    const double height = ext::h(20);
    const double pad = ext::w(5);
    double x = ext::w(20);
    const double right = card.width() - ext::w(20);
    const double y = ext::h(20);
    for (int i = 0; i < tags.size() && x < right; ++i) {
        // Near the right edge less than two pads may be left, and the width must not go below
        // zero.
        const QString shown = metrics.elidedText(tags[i], Qt::ElideRight, std::max(0.0, right - x - 2 * pad));
        const QRectF box(x, y, std::min(right - x, metrics.horizontalAdvance(shown) + 2 * pad), height);
        boxes << box;
        x = box.right() + ext::w(5);
    }
    return boxes;
}

void PromoPainterBasic::paintOverlay(QPainter& painter, const QSizeF&, const QStringList& tags,
                                     const QList<QRectF>& boxes, const QList<PromoTagInk>& inks) const {
    const QFontMetricsF metrics(tags_.font);
    painter.setFont(tags_.font);
    const double pad = ext::w(5);
    for (int i = 0; i < boxes.size() && i < inks.size(); ++i) {
        const QRectF& box = boxes[i];
        // writeTag leaves the ink as the pen, which would outline the next tag's box if it were
        // not cleared on each turn.
        painter.setPen(Qt::NoPen);
        painter.setBrush(tagColor(i));
        painter.drawRoundedRect(box, 4, 4);
        // The boxes carry no text, so it is cut again to the box's inner width. The pad must equal
        // the one in tagBoxes, or texts would be shortened needlessly or overrun.
        writeTag(painter, box, pad,
                 metrics.elidedText(tags[i], Qt::ElideRight, std::max(0.0, box.width() - 2 * pad)),
                 inks[i].text);
    }
}

// --- Classic -------------------------------------------------------------------------------------

PromoPainterClassic::PromoPainterClassic() {
    const auto& classic = di<ServiceZorvanDesign>()->classic();
    groundColor_ = classic.colorPlain000000;
    frameColor_ = classic.colorSecondary625225;
    const QColor text = bannerLabelTextColor().value_or(classic.colorBasicD8D8D8);
    // Chosen by the same test as the colour above, so the key names the colour that is really
    // used.
    const char* key = bannerLabelTextColor() ? kBrandLabelKey : "basic_2";
    tags_ = {sharedStyleSmall12().toFont(),
             classic.colorGeneralD1B155,
             classic.colorBasic080808,
             text,
             text,
             key,
             key};
}

// Starts below the tag row, or 20 higher when there are no tags. With one pixel to the unit that
// is 80 or 60, and a card 400 wide leaves the name 310. The box runs to the card's bottom edge.
QRectF PromoPainterClassic::nameBox(const QSizeF& card, int tagCount, bool, const WidgetPromoName&) const {
    const double top = ext::h(30) + ext::h(5) + (tagCount > 0 ? 20 : 0) + ext::h(25);
    return QRectF(ext::w(20) + 25, top, card.width() - 2 * ext::w(20) - 50, card.height() - top);
}

void PromoPainterClassic::paintGround(QPainter& painter, const QRectF& card) const {
    // The classic card stands on its plain ground; the others show the bar beneath the picture.
    painter.fillRect(card, groundColor_);
}

// Right-aligns the whole row, with the tags touching. With one pixel to the unit, a card 400 wide
// has its row end at 365; boxes of 60 and 80 start at 225 and 285. A row too long starts at the
// left margin instead, its last box is narrowed, and tags beyond the edge get none.
QList<QRectF> PromoPainterClassic::tagBoxes(const QSizeF& card, const QStringList& tags, double) const {
    QList<QRectF> boxes;
    const QFontMetricsF metrics(tags_.font);
    // The row ends 15 short of the padded right edge; the tags keep their order.
    const double left = ext::w(20);
    const double right = card.width() - ext::w(20) - 15;
    const double y = ext::h(30) + ext::h(5);
    QList<double> widths;
    double total = 0;
    for (const QString& tag : tags) {
        // The 10 is the pad of 5 on either side that paintOverlay writes with.
        widths << metrics.horizontalAdvance(tag) + 10;
        total += widths.last();
    }
    double x = std::max(left, right - total);
    for (int i = 0; i < tags.size() && x < right; ++i) {
        const double boxWidth = std::min(widths[i], right - x);
        boxes << QRectF(x, y, boxWidth, 20);
        x += boxWidth;
    }
    return boxes;
}

void PromoPainterClassic::paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                                       const QList<QRectF>& boxes, const QList<PromoTagInk>& inks) const {
    const double W = card.width();
    const double H = card.height();
    const double t = 1.5;
    const double inset = 20;
    const double bottomLength = ext::w(100);
    painter.fillRect(QRectF(inset, inset, W - 2 * inset, t), frameColor_);
    painter.fillRect(QRectF(inset, inset, t, H - 2 * inset), frameColor_);
    painter.fillRect(QRectF(W - inset - t, inset, t, H - 2 * inset), frameColor_);
    // The bottom edge is left open in the middle: with one pixel to the unit, a card 400 wide has
    // pieces from 20 to 120 and from 280 to 380.
    painter.fillRect(QRectF(inset, H - inset - t, bottomLength, t), frameColor_);
    painter.fillRect(QRectF(W - inset - bottomLength, H - inset - t, bottomLength, t), frameColor_);

    const QFontMetricsF metrics(tags_.font);
    painter.setFont(tags_.font);
    for (int i = 0; i < boxes.size() && i < inks.size(); ++i) {
        const QRectF& box = boxes[i];
        // fillRect ignores the pen, so the ink left by the previous tag needs no clearing here.
        painter.fillRect(box, tagColor(i));
        writeTag(painter, box, 5,
                 metrics.elidedText(tags[i], Qt::ElideRight, std::max(0.0, box.width() - 10)), inks[i].text);
    }
}

// --- Modern --------------------------------------------------------------------------------------

PromoPainterModern::PromoPainterModern() {
    const auto& modern = di<ServiceZorvanDesign>()->modern();
    frameColor_ = modern.colorBasicD0D0D0;
    // The two tag colours are borders here, not grounds. A brand's label colour reaches the later
    // tags only; the first keeps its own.
    tags_ = {sharedStyleSmall14().toFont(),
             modern.colorGeneralFF6060,
             modern.colorSecondaryFFDC60,
             modern.colorGeneralFF6060,
             bannerLabelTextColor().value_or(modern.colorSecondaryFFDC60),
             "general",
             bannerLabelTextColor() ? kBrandLabelKey : "secondary"};
    // Needs the font set just above. nameBox reserves room by this height and tagBoxes stacks by
    // it, so both must use the one value.
    tagHeight_ = modernTagHeight(tags_.font);
}

// Neither tagBoxes nor paintOverlay calls this: they need tags already passed through it, or the
// widths would be measured on other letters than those shown.
QString PromoPainterModern::tagText(const QString& tag) const {
    // Only the modern labels follow the design's capitals.
    return ext::toUpperCaseIfDefault(tag);
}

QRectF PromoPainterModern::pictureRect(const QRectF& card) const {
    return card.adjusted(kModernInset, kModernInset, -kModernInset, -kModernInset);
}

// The box is only as high as the name needs, so the tags can follow right below it. On a card 300
// high with two tags of 30, the room is 300 - 30 - 60 - 10 - 70 = 130; a name 50 high takes 35 to
// 85. The floors of 1 keep the box from turning inside out on a small card.
QRectF PromoPainterModern::nameBox(const QSizeF& card, int tagCount, bool,
                                   const WidgetPromoName& name) const {
    const double left = 20 + kModernNameInset;
    const double textWidth = std::max(1.0, card.width() - 2 * left);
    const double tagsHeight = tagCount * tagHeight_;
    const double room = std::max(1.0, card.height() - 30 - tagsHeight - 10 - 2 * kModernNameInset);
    const double textHeight = std::min(room, name.textHeight(QSizeF(textWidth, room)));
    return QRectF(left, kModernNameInset, textWidth, textHeight);
}

void PromoPainterModern::paintTone(QPainter& painter, const QSizeF& card) const {
    const QRectF picture = pictureRect(QRectF(QPointF(0, 0), card));
    // The share is of the card's height but is counted from the picture's top: on a card 110 high
    // the tone runs from 10 to 73, fading from full black to clear.
    const QRectF tone(picture.left(), picture.top(), picture.width(), card.height() * kModernToneShare);
    QLinearGradient gradient(0, tone.top(), 0, tone.bottom());
    gradient.setColorAt(0, QColor(0, 0, 0, 255));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(tone, gradient);
}

// Stacks the tags in a centred column without gaps, starting 11 below the name. With the name
// ending at 85 and tags 30 high they start at 96 and 126; on a card 300 wide a text of 80 gets a
// box of 100 at 100. Here each tag gets a box, as the height is not checked.
QList<QRectF> PromoPainterModern::tagBoxes(const QSizeF& card, const QStringList& tags,
                                           double nameBottom) const {
    QList<QRectF> boxes;
    const QFontMetricsF metrics(tags_.font);
    const double maxWidth = std::max(0.0, card.width() - 40);
    double y = nameBottom + 1 + 10;
    for (const QString& tag : tags) {
        const QString shown = metrics.elidedText(tag, Qt::ElideRight, std::max(0.0, maxWidth - 20));
        const double boxWidth = std::min(maxWidth, metrics.horizontalAdvance(shown) + 20);
        boxes << QRectF((card.width() - boxWidth) / 2, y, boxWidth, tagHeight_);
        y += tagHeight_;
    }
    return boxes;
}

QList<PromoTagInk> PromoPainterModern::tagInks(const PromoGround& ground, const QList<QRectF>& boxes) const {
    // Outlined tags stand on the picture under its tone. Where a text cannot be read there, a veil
    // of the tone's black behind it, as faint as will do; where no veil helps (a dark text), the
    // text's own lightness moves.
    QList<PromoTagInk> inks;
    const double size = pixelSize(tags_.font);
    for (int i = 0; i < boxes.size(); ++i) {
        const QColor designed = tagTextColor(i);
        PromoTagInk ink{designed};
        // Invalid when there is no ground or the box lies wholly outside it; the designed ink then
        // stands.
        const QColor beneath = ground.isNull() ? QColor() : ground.worstFor(designed, {boxes[i]});
        if (beneath.isValid() && ColorContrast::fails(designed, beneath)) {
            const auto veil =
                ground.veilFor(designed, Qt::black, {boxes[i]}, ColorContrast::mendTarget(size));
            if (veil) {
                // A veil of 0.2 becomes an alpha of 51. The text keeps its designed colour, as the
                // veil was measured for it.
                ink.fill = QColor(0, 0, 0, qRound(*veil * 255));
            } else {
                ink.text = TextLegibility::on(beneath, designed, size, tagTextKey(i));
            }
        }
        inks << ink;
    }
    return inks;
}

void PromoPainterModern::paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                                      const QList<QRectF>& boxes, const QList<PromoTagInk>& inks) const {
    const double W = card.width();
    const double H = card.height();
    // The frame is whole only at the sides: on a card 300 wide the top leaves 210 open between its
    // corners and the bottom 260.
    painter.fillRect(QRectF(0, 0, 45, 2), frameColor_);
    painter.fillRect(QRectF(W - 45, 0, 45, 2), frameColor_);
    painter.fillRect(QRectF(0, 0, 2, H), frameColor_);
    painter.fillRect(QRectF(W - 2, 0, 2, H), frameColor_);
    painter.fillRect(QRectF(0, H - 1.5, 20, 1.5), frameColor_);
    painter.fillRect(QRectF(W - 20, H - 2, 20, 2), frameColor_);

    const QFontMetricsF metrics(tags_.font);
    for (int i = 0; i < boxes.size() && i < inks.size(); ++i) {
        const QRectF& box = boxes[i];
        const QString shown = metrics.elidedText(tags[i], Qt::ElideRight, std::max(0.0, box.width() - 20));
        painter.setPen(QPen(tagColor(i), 2));
        painter.setBrush(inks[i].fill.alpha() > 0 ? QBrush(inks[i].fill) : QBrush(Qt::NoBrush));
        // The pen is 2 wide and straddles the line it follows, so drawing 1 inside keeps the
        // border within the box and off the next tag's.
        painter.drawRect(box.adjusted(1, 1, -1, -1));
        painter.setFont(tags_.font);
        painter.setPen(inks[i].text);
        // The text hangs from the top instead of being centred: a tag 30 high leaves it 24 below
        // the pad. The 10 on either side matches the 20 that tagBoxes adds to the width.
        painter.drawText(QRectF(box.left() + 10, box.top() + kModernTagPad, box.width() - 20,
                                box.height() - kModernTagPad),
                         Qt::AlignLeft | Qt::AlignTop, shown);
    }
}
