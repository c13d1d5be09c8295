/*
 * Caches text measurements per font. Each call finds or creates the entry for its font, looks the
 * text up there, and measures or wraps it only on a miss. A full table is emptied whole, so a
 * reference from forFont holds just until a later call brings in a new font.
 */
#include "views/order/text_metrics_cache.h"

#include <QTextOption>

namespace {
// Bounds memory when orders keep bringing new texts; a full cache simply starts over.
constexpr qsizetype kMaxEntries = 4096;
constexpr size_t kMaxFonts = 16;
} // namespace

TextMetricsCache::PerFont& TextMetricsCache::forFont(const QFont& font) {
    for (auto& entry : fonts_) {
        if (entry->font == font)
            return *entry;
    }
    if (fonts_.size() >= kMaxFonts)
        fonts_.clear();
    // Held by pointer, so growth of the vector moves no entry.
    fonts_.push_back(std::make_unique<PerFont>(font));
    return *fonts_.back();
}

double TextMetricsCache::width(const QFont& font, const QString& text) {
    PerFont& entry = forFont(font);
    const auto found = entry.widths.constFind(text);
    if (found != entry.widths.constEnd())
        return *found;
    if (entry.widths.size() >= kMaxEntries)
        entry.widths.clear();
    const double measured = entry.metrics.horizontalAdvance(text);
    entry.widths.insert(text, measured);
    return measured;
}

double TextMetricsCache::lineHeight(const QFont& font) {
    return forFont(font).metrics.height();
}

std::shared_ptr<QTextLayout> TextMetricsCache::wrapped(const QFont& font, const QString& text, double width) {
    PerFont& entry = forFont(font);
    const double lineWidth = qMax(1.0, width);
    // The width enters the key with two decimals: 200.001 and 200.004 share one layout, 200.00 and
    // 200.02 do not.
    const QString key = QString::number(lineWidth, 'f', 2) + QChar(0x1F) + text;
    const auto found = entry.layouts.constFind(key);
    if (found != entry.layouts.constEnd())
        return *found;
    if (entry.layouts.size() >= kMaxEntries)
        entry.layouts.clear();

    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    // Long words (or none at all) still break, so a name never runs under the amounts.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    const double lineHeight = entry.metrics.height();
    // Lines advance by at least the font's own height: with a height of 24 and a line of 22, the
    // second line starts at 24.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += qMax(lineHeight, line.height());
    }
    layout->endLayout();
    entry.layouts.insert(key, layout);
    return layout;
}
