/*
 * Paints the anonymous guest's card: greeting and loyalty text fitted into the space left by an
 * optional QR code, which is a child widget. paragraphs() turns the context's texts into coloured
 * runs, fittedSetting() tries sizes by laying them out with layOut(), and paintFitted() draws with
 * the setting found. That search is cached, so measuring and painting agree on the sizes. The card
 * is not told of context changes: paintEvent() compares the child with the context through
 * isInStep() and queues refresh() when they differ.
 */
#include "views/home/widget_anonym.h"

#include "app/libs/extensions/extensions.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"
#include "views/widgets/text_cut_report.h"
#include "views/widgets/text_floor.h"
#include "views/widgets/widget_barcode.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <vector>

namespace IdentityCard {

QColor cardColor() {
    return IdentityCardStyle::current().cardColor;
}

// Falls back to a shared empty Loyalty when there is no context or order, so callers need no null
// check. Otherwise the reference points into the current context and should not be kept beyond the
// call that uses it.
const Loyalty& currentLoyalty() {
    static const Loyalty none;
    const AppContext* context = di<ServiceAppContext>()->context();
    return context && context->order ? context->order->loyalty : none;
}

// The queued call runs in a later turn of the event loop, outside the paint event, and Qt drops it
// if the card is destroyed first.
void refreshAfterPaint(QWidget* card, std::function<void()> refresh) {
    QMetaObject::invokeMethod(card, std::move(refresh), Qt::QueuedConnection);
}

// Uses the painter's render hints as they are; the caller turns antialiasing on for smooth
// corners.
void paintCard(QPainter& painter, const QRectF& card, const IdentityCardStyle& style) {
    QPainterPath shape;
    shape.addRoundedRect(card, style.cardRadius, style.cardRadius);
    painter.fillPath(shape, style.cardColor);
}

namespace {

// Below the reading floor a text is no longer read from a step away (a condensed face loses the
// tail of its Q first); a smaller style keeps its own size. Only a text that fits at no readable
// size goes smaller still, down to the last resort.
constexpr double kLastResortSize = 4;

// How the paragraphs are set: the size cap, whether the reading floor holds, and whether words
// may break anywhere.
struct Setting {
    // An upper bound shared by all paragraphs; sizeAt() derives each one's own size from it.
    double cap = 0;
    bool readable = true;
    bool anywhere = false;
};

// Worked out from the style's own font, so paragraphs in different faces can have different
// floors.
double readingFloor(const TextStyle& style) {
    return TextFloor::pixelSize(style.toFont());
}

// A face condensed to half its width keeps a Q's tail and the gaps between strokes only while its
// capitals are large; nearer the floor it is widened to where letters stay apart.
constexpr int kSmallTextStretch = 80;

// The test is made on the font at the requested size, so one style can stay condensed when large
// and be widened when small. A stretch of 50 becomes 80 once the capitals are lower than twice the
// floor's cap height; a stretch of 0, or of 80 and more, is left alone.
QFont fontAt(const TextStyle& style, double size) {
    QFont font = style.withSize(size).toFont();
    if (font.stretch() > 0 && font.stretch() < kSmallTextStretch &&
        TextFloor::capHeightOf(font) < 2 * TextFloor::capHeight())
        font.setStretch(kSmallTextStretch);
    return font;
}

// The size under a cap: the largest texts give way first, until all are as small as the cap.
double sizeAt(const TextStyle& style, double cap, const Setting& setting) {
    // With a floor of 12, a style of 30 under a cap of 20 gives 20, and under a cap of 8 gives 12.
    // A style of 10 stays at 10 in both cases, since the floor never enlarges a text.
    const double size = style.size.value_or(14);
    const double floor = setting.readable ? readingFloor(style) : kLastResortSize;
    return std::max(std::min(size, floor), std::min(size, cap));
}

// layouts and heights run in parallel, with one entry for each paragraph that has text. height
// also includes the gaps between them.
struct Laid {
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<double> heights;
    double height = 0;
    // The widest line, wider than the box when a single word does not fit it.
    double widest = 0;
    // Kept for the report in paintFitted(), which names the text that is too wide.
    QString widestText;
};

// Breaks the paragraphs into centred lines of the given width and measures them, without drawing.
// The search calls it for each size it tries, and paintFitted() once more for the layouts it
// draws.
Laid layOut(const QList<Paragraph>& paragraphs, double gap, double width, const Setting& setting) {
    Laid laid;
    bool first = true;
    for (const Paragraph& paragraph : paragraphs) {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const Run& run : paragraph.runs) {
            QTextLayout::FormatRange range;
            // The offset of the run in the joined text: "Get " and "50" give the ranges 0 to 4 and
            // 4 to 6. The line breaks replaced below are swapped one character for one, so the
            // ranges still hold.
            range.start = static_cast<int>(text.size());
            range.length = static_cast<int>(run.text.size());
            range.format.setForeground(run.color);
            formats.append(range);
            text += run.text;
        }
        // Skipped before the first flag is touched, so an empty paragraph adds neither height nor
        // a gap.
        if (text.isEmpty())
            continue;
        // A line break in a brand text is kept.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const double size = sizeAt(paragraph.style, setting.cap, setting);
        const QFont font = fontAt(paragraph.style, size);
        // A tight display line height lets a small Q's tail run into the line below: small
        // texts take at least their size.
        const double styledLine =
            paragraph.style.height ? size * *paragraph.style.height : QFontMetricsF(font).lineSpacing();
        // True when fontAt() has widened the face. At size 12 with a line height of 0.9 the styled
        // line is 10.8; a widened face gets 12 instead.
        const bool widened = font.stretch() != paragraph.style.withSize(size).toFont().stretch();
        const double lineHeight = widened ? std::max(styledLine, size) : styledLine;
        auto layout = std::make_unique<QTextLayout>(text, font);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(setting.anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                            : QTextOption::WordWrap);
        layout->setTextOption(option);
        layout->setFormats(formats);
        double y = 0;
        layout->beginLayout();
        // createLine() returns an invalid line when the text is used up. The width has to be set
        // before the line is measured, because that is what decides where it breaks.
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            // The style's line height, the glyphs centred in it.
            line.setPosition(QPointF(0, y + (lineHeight - line.ascent() - line.descent()) / 2));
            y += lineHeight;
            if (line.naturalTextWidth() > laid.widest) {
                laid.widest = line.naturalTextWidth();
                laid.widestText = text.mid(line.textStart(), line.textLength());
            }
        }
        layout->endLayout();
        // The gap goes between paragraphs only, not above the first or below the last.
        if (!first)
            laid.height += gap;
        first = false;
        laid.height += y;
        laid.heights.push_back(y);
        laid.layouts.push_back(std::move(layout));
    }
    return laid;
}

// Half a pixel of tolerance keeps fractional measures from forcing a smaller size: a height of
// 100.4 still fits a box of 100.
bool fits(const Laid& laid, const QSizeF& box) {
    return laid.height <= box.height() + 0.5 && laid.widest <= box.width() + 0.5;
}

// The cap at which nothing shrinks yet. The default of 14 has to match the one in sizeAt().
double largestSize(const QList<Paragraph>& paragraphs) {
    double largest = 0;
    for (const Paragraph& paragraph : paragraphs)
        largest = std::max(largest, paragraph.style.size.value_or(14));
    return largest;
}

// Holds what the line breaks and sizes are worked out from, the reading floor's cap height
// included. Colours are left out, as they do not change the layout. A new style property that
// affects the font has to be added here, or a stale setting would be reused.
QString cacheKey(const QList<Paragraph>& paragraphs, double gap, const QSizeF& box) {
    QString key =
        QStringLiteral("%1|%2|%3|%4").arg(gap).arg(box.width()).arg(box.height()).arg(TextFloor::capHeight());
    for (const Paragraph& paragraph : paragraphs) {
        key += QStringLiteral("|%1/%2/%3/%4/%5/%6/")
                   .arg(paragraph.style.fontFamily)
                   .arg(paragraph.style.size.value_or(14))
                   .arg(paragraph.style.height.value_or(0))
                   .arg(paragraph.style.letterSpacing.value_or(0))
                   .arg(paragraph.style.wght.value_or(0))
                   .arg(paragraph.style.wdth.value_or(0));
        for (const Run& run : paragraph.runs)
            key += run.text;
    }
    return key;
}

// The cache has a single entry, so another text or box size replaces it.
Setting fittedSetting(const QList<Paragraph>& paragraphs, double gap, const QSizeF& box) {
    // The same texts are drawn on every redraw: the search runs once per content and size.
    static QString lastKey;
    static Setting lastSetting;
    const QString key = cacheKey(paragraphs, gap, box);
    if (key == lastKey)
        return lastSetting;
    const double largest = largestSize(paragraphs);
    double largestFloor = 0;
    // Start of the last attempt: the largest size still in use once each text is at its floor, or
    // at its own size if that is smaller.
    for (const Paragraph& paragraph : paragraphs)
        largestFloor = std::max(largestFloor,
                                std::min(paragraph.style.size.value_or(14), readingFloor(paragraph.style)));
    // Whole words at a readable size first; then a word too long for the line may break; then,
    // for a text far too long for the card, smaller than readable rather than cut.
    const Setting attempts[] = {{largest, true, false}, {largest, true, true}, {largestFloor, false, true}};
    // Also the answer for an empty list: its cap is 0, so none of the loops below runs.
    Setting found = attempts[0];
    bool fitted = false;
    for (const Setting& attempt : attempts) {
        // Lowers the cap by 1 at a time. Texts of 30 and 14 are tried at 30 and 14, then 29 and
        // 14, and both shrink only once the cap is below 14.
        for (Setting setting = attempt; setting.cap > 0 && !fitted; setting.cap -= 1) {
            found = setting;
            if (fits(layOut(paragraphs, gap, box.width(), setting), box)) {
                fitted = true;
                break;
            }
            // When one step less would shrink no text, further steps would repeat the same layout.
            // With all floors at 12, the attempt ends at a cap of 12, because a cap of 11 still
            // gives 12.
            bool allAtFloor = true;
            for (const Paragraph& paragraph : paragraphs)
                allAtFloor = allAtFloor && sizeAt(paragraph.style, setting.cap - 1, setting) >=
                                               sizeAt(paragraph.style, setting.cap, setting);
            if (allAtFloor)
                break;
        }
        if (fitted)
            break;
    }
    // Stored even when nothing fitted; found is then the last setting tried, and paintFitted()
    // reports and clips the overflow.
    lastKey = key;
    lastSetting = found;
    return found;
}

} // namespace

// A text may be drawn larger than this cap when its reading floor holds it up.
double fittedCap(const QList<Paragraph>& paragraphs, double gap, const QSizeF& box) {
    return fittedSetting(paragraphs, gap, box).cap;
}

// Paragraphs without text are left out, as in layOut(), so the fonts match the paragraphs that are
// drawn.
QList<QFont> fittedFonts(const QList<Paragraph>& paragraphs, double gap, const QSizeF& box) {
    const Setting setting = fittedSetting(paragraphs, gap, box);
    QList<QFont> fonts;
    for (const Paragraph& paragraph : paragraphs) {
        bool empty = true;
        for (const Run& run : paragraph.runs)
            empty = empty && run.text.isEmpty();
        if (!empty)
            fonts.append(fontAt(paragraph.style, sizeAt(paragraph.style, setting.cap, setting)));
    }
    return fonts;
}

// Returns the size cap used, or 0 for an empty box, where nothing is drawn.
double paintFitted(QPainter& painter, const QList<Paragraph>& paragraphs, double gap, const QRectF& box,
                   const QString& where) {
    if (box.isEmpty())
        return 0;
    const Setting setting = fittedSetting(paragraphs, gap, box.size());
    const Laid laid = layOut(paragraphs, gap, box.width(), setting);
    // Height and width are checked separately, since a text can be too tall, have a line that is
    // too wide, or both.
    if (!fits(laid, box.size())) {
        QString all;
        for (const Paragraph& paragraph : paragraphs)
            for (const Run& run : paragraph.runs)
                all += run.text;
        TextCutReport::check(where, all, laid.height, box.height());
        TextCutReport::check(where, laid.widestText, laid.widest, box.width());
    }
    painter.save();
    painter.setClipRect(box);
    // Centres the block: 60 high in a box of 100 starts 20 down. A block taller than the box
    // starts at its top, so the clip cuts the end of the text and not its beginning.
    double y = box.top() + std::max(0.0, (box.height() - laid.height) / 2);
    for (size_t i = 0; i < laid.layouts.size(); ++i) {
        laid.layouts[i]->draw(&painter, QPointF(box.left(), y));
        y += laid.heights[i] + gap;
    }
    painter.restore();
    return setting.cap;
}

} // namespace IdentityCard

namespace {

double cardHeight() {
    return ext::h(208);
}

QRectF innerRect(const QRect& card) {
    return QRectF(card).marginsRemoved(ext::allDynamic(20));
}

} // namespace

WidgetAnonym::WidgetAnonym(QWidget* parent)
    : QWidget(parent)
    , barcode_(new WidgetBarcode(QString(), QStringLiteral("qr"), ext::f(168), this)) {
    barcode_->hide();
}

// The QR data alone does not make a card: without a greeting or loyalty text nothing is drawn and
// refresh() hides the code too.
bool WidgetAnonym::isDrawn() const {
    if (!di<ServiceAppContext>()->context())
        return false;
    const Loyalty& loyalty = IdentityCard::currentLoyalty();
    return !loyalty.anonymousGreetingText.isEmpty() || !loyalty.anonymousLoyaltyText.isEmpty();
}

// The width plays no part, because the text is fitted to the card and not the card to the text.
// ScreenHome takes 0 to mean that there is no card.
int WidgetAnonym::heightForWidth(int) const {
    return isDrawn() ? qRound(cardHeight()) : 0;
}

QString WidgetAnonym::greetingText() const {
    return ext::toUpperCaseIfDefault(IdentityCard::currentLoyalty().anonymousGreetingText);
}

QString WidgetAnonym::loyaltyText() const {
    return ext::toUpperCaseIfDefault(IdentityCard::currentLoyalty().anonymousLoyaltyText);
}

QString WidgetAnonym::qrData() const {
    return IdentityCard::currentLoyalty().anonymousQrData;
}

// Cuts the text at its runs of digits without losing a character: "Get 50 points" gives "Get ",
// "50" highlighted and " points". "1.5" gives three spans, with the point plain between two
// highlighted digits.
QList<WidgetAnonym::Span> WidgetAnonym::loyaltySpans(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QList<Span> spans;
    qsizetype from = 0;
    for (auto it = digits.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() > from)
            spans.append({text.mid(from, match.capturedStart() - from), false});
        spans.append({match.captured(), true});
        from = match.capturedEnd();
    }
    if (from < text.size())
        spans.append({text.mid(from), false});
    return spans;
}

// Against the right inner edge, centred in height. Empty without QR data, which textRect() takes
// as leave to use the full inner width.
QRectF WidgetAnonym::barcodeRect() const {
    if (qrData().isEmpty())
        return {};
    const QRectF inner = innerRect(rect());
    const double side = ext::f(168);
    return {inner.right() - side, inner.top() + (inner.height() - side) / 2, side, side};
}

QRectF WidgetAnonym::textRect() const {
    QRectF text = innerRect(rect());
    const QRectF code = barcodeRect();
    if (!code.isEmpty())
        text.setRight(code.left() - ext::w(20));
    return text;
}

// Passes the same paragraphs, gap and box as paintEvent(), so these are the fonts the card is
// painted with.
QList<QFont> WidgetAnonym::textFonts() const {
    return IdentityCard::fittedFonts(paragraphs(), ext::h(20), textRect().size());
}

bool WidgetAnonym::isBarcodeShown() const {
    return !barcode_->isHidden();
}

// The code gets its data and place before it is made visible, so it does not appear with old
// content.
void WidgetAnonym::refresh() {
    const QString data = qrData();
    const bool shown = isDrawn() && !data.isEmpty();
    if (shown) {
        barcode_->setInput(data, QStringLiteral("qr"), ext::f(168));
        const QRect place = barcodeRect().toAlignedRect();
        if (barcode_->geometry() != place)
            barcode_->setGeometry(place);
    }
    barcode_->setVisible(shown);
}

// Has to test the same state that refresh() sets, with the same rounding by toAlignedRect(); a
// difference would make each paint queue another refresh. A hidden code counts as in step whatever
// data it still holds.
bool WidgetAnonym::isInStep() const {
    const QString data = qrData();
    const bool shown = isDrawn() && !data.isEmpty();
    if (!shown)
        return barcode_->isHidden();
    return !barcode_->isHidden() && barcode_->data() == data &&
           barcode_->geometry() == barcodeRect().toAlignedRect();
}

// A hidden card gets no paint events, so changes made in the meantime are caught up with here.
void WidgetAnonym::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void WidgetAnonym::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

// Empty texts add no paragraph, so the list may have none, one or two entries, the greeting first.
QList<IdentityCard::Paragraph> WidgetAnonym::paragraphs() const {
    const IdentityCardStyle& style = style_.get();
    QList<IdentityCard::Paragraph> list;
    const QString greeting = greetingText();
    if (!greeting.isEmpty())
        list.append({style.valueStyle, {{greeting, style.textColor}}});
    const QString loyalty = loyaltyText();
    if (!loyalty.isEmpty()) {
        IdentityCard::Paragraph paragraph{style.loyaltyStyle, {}};
        const QColor& plain = style.textColor;
        const QColor& highlighted = style.highlightColor;
        for (const Span& span : loyaltySpans(loyalty))
            paragraph.runs.append({span.text, span.highlighted ? highlighted : plain});
        list.append(paragraph);
    }
    return list;
}

void WidgetAnonym::paintEvent(QPaintEvent*) {
    // The context or the design may have changed since the last layout without a change of size;
    // the child views catch up once this paint is done.
    if (!isInStep())
        IdentityCard::refreshAfterPaint(this, [this] { refresh(); });
    // Comes after the check above, so that a code still showing is hidden when the card has
    // nothing left to draw.
    if (!isDrawn())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    IdentityCard::paintCard(painter, QRectF(rect()), style_.get());
    IdentityCard::paintFitted(painter, paragraphs(), ext::h(20), textRect(), QStringLiteral("WidgetAnonym"));
}
