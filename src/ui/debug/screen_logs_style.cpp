/*
 * Derives the viewer's distances and fonts from one scale factor, computed from the window size.
 * The factor is set first because px() reads it, and the fonts come before the widths and heights
 * that are measured with them.
 */
#include "ui/debug/screen_logs_style.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace {
// The same reference screens as the guest display's scale, so the tool matches its proportions.
double unitFor(QSize size) {
    if (size.width() <= 0 || size.height() <= 0)
        return 1;
    const double ratio = double(size.width()) / size.height();
    // Picks the nearer of 4:3 and 1:1; the two meet at a ratio of 7/6. A 1920 x 1080 window counts
    // as wide and gets min(1.875, 1.406) = 1.406, so px(10) is 14.
    const bool wide = std::abs(ratio - 4.0 / 3.0) <= std::abs(ratio - 1.0);
    const QSizeF reference = wide ? QSizeF(1024, 768) : QSizeF(768, 768);
    const double unit = std::min(size.width() / reference.width(), size.height() / reference.height());
    // Never smaller than the design's own pixels: it is read standing at a counter.
    return std::clamp(unit, 1.0, 3.0);
}

QFont sized(const QFont& base, double pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPixelSize(std::max(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}
} // namespace

ScreenLogsStyle ScreenLogsStyle::resolve(QSize windowSize, const QFont& base) {
    ScreenLogsStyle style;
    style.unit = unitFor(windowSize);
    style.margin = style.px(10);
    style.itemGap = style.px(12);
    style.dateGap = style.px(10);
    style.toolButton = style.px(40);
    style.rowSpacing = style.px(8);
    style.chipPadding = style.px(14);
    style.chipSpacing = style.px(8);
    style.buttonPadding = style.px(12);
    style.detailsPadding = style.px(8);
    style.scrollBarWidth = style.px(8);

    style.text = sized(base, style.unit * 14);
    style.date = sized(base, style.unit * 14);
    style.chip = sized(base, style.unit * 14, QFont::Medium);
    style.button = sized(base, style.unit * 14, QFont::DemiBold);
    style.search = sized(base, style.unit * 16);
    style.detailsTitleSize = style.unit * 14;
    style.detailsValueSize = style.unit * 14;

    // Eight zeros and colons in the date font, plus a spare pixel, so that the column fits a time
    // at any scale.
    style.dateWidth = QFontMetrics(style.date).horizontalAdvance(QStringLiteral("00:00:00")) + 1;
    style.chipHeight = QFontMetrics(style.chip).height() + style.px(12);
    style.buttonHeight = QFontMetrics(style.button).height() + style.px(10);
    return style;
}
