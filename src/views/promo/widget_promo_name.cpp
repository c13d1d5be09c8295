/*
 * Turns a promotion's marked-up name into fitted, painted text. The constructor does the lasting
 * work: it parses the markup, takes the design's look, scales the style and joins the spans into
 * one string. Everything after that goes through a layout of this string at a trial size, which
 * the fitting search repeats until it settles on a size. Painting, marker boxes and line boxes all
 * read the same kept layout, so they agree with each other for a given widget size.
 */
#include "views/promo/widget_promo_name.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "support/app/service_registry.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <optional>
#include <string>

namespace {
// The base size when the style gives none.
constexpr double kDefaultSize = 60;

// The key of a colour kind in the design's preset blocks ("generalV2" is kept as "general_v2").
std::string colorKey(TextItemType type) {
    std::string key;
    for (const QChar c : TextItemTypes::name(type)) {
        if (c.isUpper())
            key += '_';
        key += static_cast<char>(c.toLower().unicode());
    }
    return key;
}

// A colour kind's marker: the colour of the same key in the preset in force. Only classic marks
// hints; the hint colour of the others is for hint texts, not for marking words.
std::optional<QColor> presetMarker(TextItemType type) {
    const auto design = di<ServiceZorvanDesign>();
    if (type == TextItemType::hint && design->activePreset() != DesignPreset::classic)
        return std::nullopt;
    return design->presetColor(colorKey(type));
}
} // namespace

PromoNameStyle PromoNameStyle::current() {
    PromoNameStyle style;
    style.textStyle = configSwitch(
        [](const DesignConfigBasic& c) {
            return c.styleBasic60.withColor(isDark() ? c.color101010 : c.colorPlainFFFFFF);
        },
        [](const DesignConfigClassic& c) {
            return c.styleTitle70.withColor(isLight() ? c.colorBasic080808 : c.colorBasicD8D8D8);
        },
        [](const DesignConfigModern& c) { return c.styleBasic60.withColor(c.colorSecondaryFFDC60); });
    // The keys follow the same design and light or dark choices as the colours above, so the two
    // must change together.
    style.colorKey =
        configSwitch([](const DesignConfigBasic&) { return isDark() ? "basic_3" : "plain_1"; },
                     [](const DesignConfigClassic&) { return isLight() ? "basic_3" : "basic_2"; },
                     [](const DesignConfigModern&) { return "secondary"; });
    style.longNameShrink = isModern() ? 2 : 0;
    style.alignment = isBasic() ? Qt::AlignLeft : Qt::AlignHCenter;
    for (const TextItemType type : TextItemTypes::colors())
        if (const auto color = presetMarker(type))
            style.markerColors[type] = *color;
    return style;
}

WidgetPromoName::WidgetPromoName(Promotion promotion, int maxLines, QWidget* parent)
    : QWidget(parent)
    , promotion_(std::move(promotion))
    , maxLines_(maxLines) {
    setAttribute(Qt::WA_TranslucentBackground);
    items_ = getNameTextItems(promotion_, maxLines_);
    look_ = PromoNameStyle::current();
    TextStyle style = look_.textStyle;
    // Longer names start a little smaller.
    if (look_.longNameShrink > 0 && promotion_.name.size() > 8)
        style = style.withSize(style.size.value_or(kDefaultSize) - look_.longNameShrink);
    // The shrink is taken off before scaling to the display: a base of 60 with a shrink of 2
    // becomes 58, and only then is it scaled.
    style_ = style.withSize(ext::f(style.size.value_or(kDefaultSize)));
    // The joined span texts must stay in span order, because layoutAt finds each span's range by
    // adding up the lengths before it.
    spans_ = ToolsRichText::buildSpans(items_, style_, di<ServiceZorvanDesign>()->isDefaultUpperCase());
    for (const TextSpan& span : spans_)
        text_ += span.text;
}

WidgetPromoName::~WidgetPromoName() = default;

QColor WidgetPromoName::markerColor(TextItemType type) {
    return presetMarker(type).value_or(QColor(Qt::transparent));
}

std::unique_ptr<QTextLayout> WidgetPromoName::layoutAt(double size, double width) const {
    // Line breaks of the markup become forced breaks of the layout (same length, same indices).
    QString laid = text_;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(laid, style_.withSize(size).toFont());
    QTextOption option(look_.alignment);
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    int at = 0;
    for (const TextSpan& span : spans_) {
        QTextLayout::FormatRange range;
        range.start = at;
        range.length = static_cast<int>(span.text.size());
        // Plain text follows the pen, which knows whether a picture lies under the name.
        if (span.type != TextItemType::text || span.color != style_.color.value_or(span.color))
            range.format.setForeground(span.color);
        formats << range;
        at += range.length;
    }
    layout->setFormats(formats);
    const QFontMetricsF metrics(layout->font());
    const double lineHeight = style_.height ? *style_.height * size : metrics.height();
    double y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // Keeps the line width positive, even while the widget has no width yet.
        line.setLineWidth(std::max(1.0, width));
        // Lines share the design's line height, the glyphs centred in it.
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    layout->endLayout();
    return layout;
}

// Tests line count, total height and widest line. The width needs its own test because wrapping
// happens only between words, so a single long word can stick out of the box without adding a
// line. The 0.01 allowance keeps rounding in the measurements from rejecting an exact fit.
bool WidgetPromoName::_checkTextFits(double size, QSizeF available, double textScale) const {
    const auto layout = layoutAt(size * textScale, available.width());
    if (layout->lineCount() > maxLines_)
        return false;
    double widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
    const double lineHeight =
        style_.height ? *style_.height * size * textScale : QFontMetricsF(layout->font()).height();
    return lineHeight * layout->lineCount() <= available.height() + 0.01 &&
           widest <= available.width() + 0.01;
}

// Tries the full size first, then searches whole sizes from half of it upwards by halving the
// range. With a base of 60 the range is 30 to 60 and the first try is 45: if it fits, the search
// goes on in 46 to 60, otherwise in 30 to 44. This relies on every size below a fitting one
// fitting too.
double WidgetPromoName::_calculateFontSize(QSizeF available) const {
    // The platform offers no text scale of its own; the factor stays for parity with the fit check.
    const double textScale = 1.0;
    const double base = style_.size.value_or(kDefaultSize);
    if (_checkTextFits(base, available, textScale))
        return base * textScale;
    int low = static_cast<int>(std::floor(base / 2));
    int high = static_cast<int>(std::ceil(base));
    std::optional<int> best;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (_checkTextFits(middle, available, textScale)) {
            best = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // When no size fits, half the base is used all the same, 30 for a base of 60. Lines beyond the
    // limit are then left out when painting.
    return best.value_or(static_cast<int>(std::floor(base / 2))) * textScale;
}

// Lays the text out for the box it is given, not the widget's own, so it can be asked before the
// widget is sized. Lines over the limit are not counted, since they are not drawn.
double WidgetPromoName::textHeight(QSizeF available) const {
    const double size = _calculateFontSize(available);
    const auto layout = layoutAt(size, available.width());
    const double lineHeight = style_.height ? *style_.height * size : QFontMetricsF(layout->font()).height();
    return lineHeight * std::min(layout->lineCount(), maxLines_);
}

// The reference, and any layout pointer taken from it, holds until a call after the widget's size
// has changed, which replaces the kept result.
const WidgetPromoName::Fitted& WidgetPromoName::fitted() const {
    if (!fitted_ || fitted_->box != size()) {
        const double fittedSize = _calculateFontSize(size());
        fitted_ = Fitted{size(), fittedSize, layoutAt(fittedSize, width())};
    }
    return *fitted_;
}

double WidgetPromoName::fontSize() const {
    return fitted().size;
}

QList<WidgetPromoName::Marker> WidgetPromoName::markers() const {
    QList<Marker> result;
    const QTextLayout* layout = fitted().layout.get();
    // Both sides are compared in lower case, so a tagged word is found even where the laid-out
    // text has it in capitals.
    const QString lower = text_.toLower();
    const bool lowered = style_.fontFamily == QStringLiteral("Pragmatica") ||
                         style_.fontFamily == QStringLiteral("Helsa Display");
    for (const TextItem& item : items_) {
        if (!TextItemTypes::isColor(item.type) || item.text.isEmpty())
            continue;
        const auto marker = look_.markerColors.find(item.type);
        if (marker == look_.markerColors.end() || marker->second.alpha() == 0)
            continue;
        const QColor color = marker->second;
        // The first occurrence of the words, wherever the item stands.
        const int start = static_cast<int>(lower.indexOf(item.text.toLower()));
        if (start < 0)
            continue;
        const int end = start + static_cast<int>(item.text.size());
        // Words broken across lines get one box per line. For words at 10 to 20 with the first
        // line holding characters 0 to 15 and the second starting at 15, the overlaps are 10 to 15
        // and 15 to 20.
        for (int i = 0; i < layout->lineCount() && i < maxLines_; ++i) {
            const QTextLine line = layout->lineAt(i);
            const int from = std::max(start, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            if (from >= to)
                continue;
            // The two ends may come in either order in right-to-left text, hence the minimum and
            // the absolute difference below.
            const double x1 = line.cursorToX(from);
            const double x2 = line.cursorToX(to);
            // The box reaches 6 past the words on both sides: words from 100 to 180 give a box
            // from 94 to 186.
            QRectF box(std::min(x1, x2) - 6, line.y(), std::abs(x2 - x1) + 12, line.height());
            if (lowered)
                box = QRectF(box.x(), box.y() + 11, box.width(), std::max(0.0, box.height() - 18));
            result << Marker{box, color};
        }
    }
    return result;
}

QList<QRectF> WidgetPromoName::lineRects() const {
    QList<QRectF> rects;
    const QTextLayout* layout = fitted().layout.get();
    for (int i = 0; i < layout->lineCount() && i < maxLines_; ++i)
        rects << layout->lineAt(i).naturalTextRect();
    return rects;
}

QColor WidgetPromoName::designedColor() const {
    return style_.color.value_or(QColor(Qt::white));
}

void WidgetPromoName::setTextColor(const QColor& color) {
    if (color == shownColor_)
        return;
    shownColor_ = color;
    update();
}

// An invalid colour means none was set, so the designed colour applies.
QColor WidgetPromoName::textColor() const {
    return shownColor_.isValid() ? shownColor_ : designedColor();
}

void WidgetPromoName::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Marker& marker : markers()) {
        painter.setBrush(marker.color);
        painter.drawRoundedRect(marker.rect, 4, 4);
    }
    const QTextLayout* layout = fitted().layout.get();
    // The pen is set after the markers, which are drawn without one. It colours the plain text
    // that layoutAt left without a foreground, while line positions are already in the layout and
    // need no offset.
    painter.setPen(textColor());
    for (int i = 0; i < layout->lineCount() && i < maxLines_; ++i)
        layout->lineAt(i).draw(&painter, QPointF(0, 0));
}
