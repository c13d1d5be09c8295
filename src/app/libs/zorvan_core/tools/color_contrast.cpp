#include "app/libs/zorvan_core/tools/color_contrast.h"

#include <algorithm>
#include <cmath>

namespace ColorContrast {

namespace {
double linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
} // namespace

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ratio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& ground, std::initializer_list<QColor> candidates, double needed) {
    QColor best;
    double bestRatio = 0;
    for (const QColor& candidate : candidates) {
        const double r = ratio(candidate, ground);
        if (r >= needed)
            return candidate;
        if (r > bestRatio) {
            bestRatio = r;
            best = candidate;
        }
    }
    return best;
}

QColor shiftedToRead(const QColor& ground, const QColor& color, double needed) {
    if (ratio(color, ground) >= needed)
        return color;
    const QColor hsl = color.toHsl();
    // Away from the ground: darker on a light ground, lighter on a dark one.
    const bool darker = relativeLuminance(ground) > 0.18;
    float hue = 0, saturation = 0, lightness = 0, alpha = 0;
    hsl.getHslF(&hue, &saturation, &lightness, &alpha);
    QColor shifted = color;
    for (int step = 0; step < 100; ++step) {
        lightness = std::clamp(lightness + (darker ? -0.01f : 0.01f), 0.0f, 1.0f);
        // Whole 8-bit channels, as the colour is painted.
        shifted = QColor::fromRgba(QColor::fromHslF(hue, saturation, lightness, alpha).rgba());
        if (ratio(shifted, ground) >= needed || lightness <= 0 || lightness >= 1)
            break;
    }
    return shifted;
}

QColor over(const QColor& top, const QColor& ground) {
    const double alpha = top.alphaF();
    const QColor t = top.toRgb(), g = ground.toRgb();
    return QColor::fromRgbF(float(t.redF() * alpha + g.redF() * (1 - alpha)),
                            float(t.greenF() * alpha + g.greenF() * (1 - alpha)),
                            float(t.blueF() * alpha + g.blueF() * (1 - alpha)));
}

} // namespace ColorContrast
