#pragma once

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

// Texts that the guest must see whole (amounts, counts, titles) are checked where they are
// drawn; one that does not fit its box is logged once and kept here, so a render check can ask
// whether any was cut.
namespace TextCutReport {
// Records the text as cut when `needed` is wider than `available` (half a pixel of slack).
// Answers whether it fits.
bool check(const QString& where, const QString& text, double needed, double available);
bool check(const QString& where, const QString& text, const QFontMetricsF& metrics, double available);
// Every cut since the last call, as "where: text"; clears the list.
QStringList takeAll();
} // namespace TextCutReport
