#pragma once

#include <QColor>
#include <initializer_list>

// Contrast between a text colour and its ground as guests' eyes weigh it: the ratio of the two
// colours' relative luminances (sRGB, each offset by 0.05), from 1 (the same) to 21 (black on
// white). Normal text needs 4.5, large text 3.
namespace ColorContrast {

inline constexpr double kNormalText = 4.5;
inline constexpr double kLargeText = 3.0;
// The same, for tables.
struct Threshold {
    static constexpr double normal = kNormalText;
    static constexpr double large = kLargeText;
};

double relativeLuminance(const QColor& color);
double ratio(const QColor& a, const QColor& b);
// The first of the candidates that stands out from the ground by `needed`, else the one that
// stands out most: a view keeps its designed colour where it reads and falls back in order.
QColor readableOn(const QColor& ground, std::initializer_list<QColor> candidates,
                  double needed = kNormalText);
// The colour with its hue and saturation kept and its lightness moved away from the ground's,
// just far enough to stand out from it by `needed` (or as far as it goes).
QColor shiftedToRead(const QColor& ground, const QColor& color, double needed = kNormalText);
// The colour a see-through `top` shows over an opaque `ground`.
QColor over(const QColor& top, const QColor& ground);

} // namespace ColorContrast
