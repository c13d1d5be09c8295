#pragma once

#include <QColor>

// Contrast between a text colour and its ground as guests' eyes weigh it: the ratio of the two
// colours' relative luminances (sRGB, each offset by 0.05), from 1 (the same) to 21 (black on
// white).
namespace ColorContrast {

// Below 3:1 a text cannot be read on its ground: the one contrast fault a designed text is mended
// for. A mended text is given 3:1 from 24 px up and 4.5:1 below, where strokes are thinner.
inline constexpr double kFault = 3.0;
inline constexpr double kLargeText = 3.0;
inline constexpr double kNormalText = 4.5;
inline constexpr double kLargeTextPx = 24;

double relativeLuminance(const QColor& color);
double ratio(const QColor& a, const QColor& b);
// Whether the text cannot be read on the ground.
bool fails(const QColor& text, const QColor& ground);
// The contrast a mended text of this pixel size is given.
double mendTarget(double pixelSize);
// The colour with its hue and saturation kept and its lightness moved, whichever way is the
// shorter, just far enough to stand out from the ground by `needed` (or as far as it goes). A
// colour that stands out by `needed` already is returned as it is.
QColor withLightnessFor(const QColor& color, const QColor& ground, double needed);
// The colour a see-through `top` shows over an opaque `ground`.
QColor over(const QColor& top, const QColor& ground);

} // namespace ColorContrast
