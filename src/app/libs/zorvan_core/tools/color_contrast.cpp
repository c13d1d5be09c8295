/*
 * Measures how strongly two colours differ in luminance and moves a colour's HSL lightness until
 * it differs enough from a ground. The luminance ignores alpha, so a see-through colour has to go
 * through over() before it is measured.
 */
#include "app/libs/zorvan_core/tools/color_contrast.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ColorContrast {

namespace {
// Undoes the sRGB transfer curve for a channel in 0..1: a straight line near black, a power curve
// above it. Luminance may only be summed from such linear values.
double linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Lightness is moved in steps fine enough that whole 8-bit channels change one at a time.
constexpr float kStep = 0.002f;

// The first colour along one direction that stands out by `needed`, and how far it lies.
struct Found {
    QColor color;
    float distance = 0;
};
// Tries lightness values step by step in one direction (-1 darker, +1 lighter) and stops at the
// first that passes, so the distance found is the smallest to within one step. Returns nothing
// when even the end of the scale falls short.
std::optional<Found> search(const QColor& color, const QColor& ground, double needed, float direction) {
    float hue = 0, saturation = 0, lightness = 0, alpha = 0;
    color.toHsl().getHslF(&hue, &saturation, &lightness, &alpha);
    for (float moved = kStep; moved <= 1.0f + kStep; moved += kStep) {
        const float shifted = std::clamp(lightness + direction * moved, 0.0f, 1.0f);
        // Whole 8-bit channels, as the colour is painted.
        const QColor candidate = QColor::fromRgba(QColor::fromHslF(hue, saturation, shifted, alpha).rgba());
        if (ratio(candidate, ground) >= needed)
            return Found{candidate, moved};
        // Checked after the candidate, so pure black or white is still tried before the search
        // gives up.
        if (shifted <= 0.0f || shifted >= 1.0f)
            break;
    }
    return std::nullopt;
}

// As far as lightness goes in the direction away from the ground.
QColor extreme(const QColor& color, const QColor& ground) {
    float hue = 0, saturation = 0, lightness = 0, alpha = 0;
    color.toHsl().getHslF(&hue, &saturation, &lightness, &alpha);
    const QColor dark = QColor::fromRgba(QColor::fromHslF(hue, saturation, 0, alpha).rgba());
    const QColor light = QColor::fromRgba(QColor::fromHslF(hue, saturation, 1, alpha).rgba());
    return ratio(dark, ground) >= ratio(light, ground) ? dark : light;
}
} // namespace

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// Symmetric, as the lighter colour is put on top whichever argument it is. White and black give (1
// + 0.05) / (0 + 0.05) = 21.
double ratio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool fails(const QColor& text, const QColor& ground) {
    return ratio(text, ground) < kFault;
}

double mendTarget(double pixelSize) {
    return pixelSize >= kLargeTextPx ? kLargeText : kNormalText;
}

QColor withLightnessFor(const QColor& color, const QColor& ground, double needed) {
    if (ratio(color, ground) >= needed)
        return color;
    // Both directions are searched and the smaller move wins, the darker one on a tie. The ratios
    // of black and of white to one ground multiply to 21, so the better is at least about 4.58:
    // targets of 3 and 4.5 are reachable, and extreme() serves only higher ones.
    const auto darker = search(color, ground, needed, -1);
    const auto lighter = search(color, ground, needed, +1);
    if (darker && lighter)
        return darker->distance <= lighter->distance ? darker->color : lighter->color;
    if (darker)
        return darker->color;
    if (lighter)
        return lighter->color;
    return extreme(color, ground);
}

QColor over(const QColor& top, const QColor& ground) {
    const double alpha = top.alphaF();
    const QColor t = top.toRgb(), g = ground.toRgb();
    return QColor::fromRgbF(float(t.redF() * alpha + g.redF() * (1 - alpha)),
                            float(t.greenF() * alpha + g.greenF() * (1 - alpha)),
                            float(t.blueF() * alpha + g.blueF() * (1 - alpha)));
}

} // namespace ColorContrast
