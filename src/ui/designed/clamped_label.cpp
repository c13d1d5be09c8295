/*
 * Breaks the label's text into lines itself and paints them one by one, which allows a line limit
 * and a line height of its own. linesFor() is the single source of the line breaks:
 * heightForWidth() counts its lines and paintEvent() draws them, so the reserved height and the
 * drawn text agree. The size hints first choose a width and then ask heightForWidth() for the
 * height.
 */
#include "ui/designed/clamped_label.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {
const QChar clampEllipsis(0x2026);

QString withoutTrailingBlanks(QString text) {
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QChar::LineSeparator))
        text.chop(1);
    return text;
}

// The last line allowed, when more text follows it: as much of it as fits before an ellipsis.
QString lastLineWithEllipsis(const QString& rest, const QFontMetricsF& metrics, double width) {
    // The rest runs to the end of the whole text, so it is cut at the first hard break; what
    // follows belongs to later lines.
    const qsizetype hardBreak = rest.indexOf(QChar::LineSeparator);
    const QString head = withoutTrailingBlanks(hardBreak >= 0 ? rest.left(hardBreak) : rest);
    if (metrics.horizontalAdvance(head) > width)
        return metrics.elidedText(head, Qt::ElideRight, width);
    // The line ends at a line break; the ellipsis still says that the text goes on.
    if (metrics.horizontalAdvance(head + clampEllipsis) <= width)
        return head + clampEllipsis;
    // The head fits, but not with an ellipsis after it. With a width of 100, a head of 95 and an
    // ellipsis of 10, it is elided to 90, which forces a cut.
    return metrics.elidedText(head, Qt::ElideRight, width - metrics.horizontalAdvance(clampEllipsis));
}
} // namespace

ClampedLabel::ClampedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    // Word wrap also makes QLabel's size policy depend on the width, so layouts ask
    // heightForWidth().
    setWordWrap(true);
}

void ClampedLabel::setMaxLines(int maxLines) {
    // Zero, also used for negative values, means no limit.
    maxLines_ = std::max(0, maxLines);
    updateGeometry();
    update();
}

void ClampedLabel::setLineHeight(double factor) {
    // Zero means the font's own line spacing.
    lineHeight_ = std::max(0.0, factor);
    updateGeometry();
    update();
}

void ClampedLabel::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

double ClampedLabel::lineBoxHeight() const {
    // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize() is -1.
    // A factor of 1.5 at 16 pixels makes a box of 24.
    if (lineHeight_ > 0)
        return lineHeight_ * QFontInfo(font()).pixelSize();
    return QFontMetricsF(font()).lineSpacing();
}

QStringList ClampedLabel::linesFor(int textWidth) const {
    QString source = text();
    // QTextLayout breaks at the line separator, not at '\n'. One character replaces one, so
    // positions stay the same.
    source.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const double width = std::max(1, textWidth);
    QTextLayout layout(source, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before textLength() is read, as it decides where the line ends.
        line.setLineWidth(width);
        if (maxLines_ > 0 && lines.size() == maxLines_ - 1) {
            const QString rest = source.mid(line.textStart());
            // Trailing blanks do not count as more text: with one line allowed, "a" followed by a
            // line break shows "a" without an ellipsis.
            const bool more =
                line.textStart() + line.textLength() < source.size() &&
                !withoutTrailingBlanks(source.mid(line.textStart() + line.textLength())).isEmpty();
            lines << (more ? lastLineWithEllipsis(rest, QFontMetricsF(font()), width)
                           : withoutTrailingBlanks(rest));
            break;
        }
        lines << withoutTrailingBlanks(source.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

int ClampedLabel::horizontalMargins() const {
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right();
}

int ClampedLabel::verticalMargins() const {
    const QMargins margins = contentsMargins();
    return margins.top() + margins.bottom();
}

int ClampedLabel::heightForWidth(int width) const {
    const auto lines = linesFor(width - horizontalMargins()).size();
    // Rounded up so that the last line is not cut: three boxes of 19.2 make 57.6 and take 58
    // pixels.
    return static_cast<int>(std::ceil(lines * lineBoxHeight())) + verticalMargins();
}

int ClampedLabel::preferredTextWidth() const {
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The longest hard line, capped at 80 average characters. At an average of 7 pixels, a line of
    // 900 asks for 560 and one of 200 for 200.
    return static_cast<int>(std::ceil(std::min(widest, 80 * metrics.averageCharWidth())));
}

QSize ClampedLabel::sizeHint() const {
    const int width = preferredTextWidth() + horizontalMargins();
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const {
    // No narrower than its widest word.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& word : text().split(blanks, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    // The cap also holds for a single very long word, which linesFor() can break anywhere.
    const int width =
        std::min(static_cast<int>(std::ceil(widest)), preferredTextWidth()) + horizontalMargins();
    return {width, heightForWidth(width)};
}

void ClampedLabel::paintEvent(QPaintEvent*) {
    const QRect area = contentsRect();
    // The contents width is the widget's width less the margins, as in heightForWidth().
    const QStringList lines = linesFor(area.width());
    const double box = lineBoxHeight();
    const double height = lines.size() * box;
    double top = area.top();
    // Two lines of 20 in an area of 60 start 10 below its top. Without a vertical flag the text
    // stays at the top.
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;

    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(textColor_);
    const int horizontal = static_cast<int>(alignment() & Qt::AlignHorizontal_Mask);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The glyphs stand in the middle of their line box, the extra height shared above and below.
        const QRectF line(area.left(), top + i * box, area.width(), box);
        painter.drawText(line, horizontal | Qt::AlignVCenter, lines[i]);
    }
}
