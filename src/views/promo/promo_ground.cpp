#include "views/promo/promo_ground.h"

#include "app/libs/zorvan_core/tools/color_contrast.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// One pixel in so many along each side is read: enough for a picture's shades, cheap to sift.
constexpr int kStride = 3;
// The share of the ground, the least contrasted, that a text may lose to the picture's specks.
constexpr double kSpeckShare = 0.1;
// Veils are tried this much stronger each time.
constexpr double kVeilStep = 0.05;

// The contrast that all but the least-contrasted tenth of the samples reach, and that sample.
std::pair<double, QColor> worst(const QColor& text, const QList<QColor>& ground) {
    std::vector<std::pair<double, QColor>> ratios;
    ratios.reserve(ground.size());
    for (const QColor& shade : ground)
        ratios.emplace_back(ColorContrast::ratio(ColorContrast::over(text, shade), shade), shade);
    const size_t at = static_cast<size_t>(std::floor(kSpeckShare * double(ratios.size())));
    std::nth_element(ratios.begin(), ratios.begin() + at, ratios.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return ratios[at];
}
} // namespace

PromoGround::PromoGround(QImage picture)
    : picture_(picture.convertToFormat(QImage::Format_RGB32)) {}

QList<QColor> PromoGround::samples(const QList<QRectF>& boxes) const {
    QList<QColor> found;
    for (const QRectF& box : boxes) {
        const QRect area = box.toAlignedRect().intersected(picture_.rect());
        for (int y = area.top(); y <= area.bottom(); y += kStride)
            for (int x = area.left(); x <= area.right(); x += kStride)
                found.append(QColor(picture_.pixel(x, y)));
    }
    return found;
}

QColor PromoGround::worstFor(const QColor& text, const QList<QRectF>& boxes) const {
    const QList<QColor> ground = samples(boxes);
    if (ground.isEmpty())
        return {};
    return worst(text, ground).second;
}

std::optional<double> PromoGround::veilFor(const QColor& text, const QColor& veil, const QList<QRectF>& boxes,
                                           double needed) const {
    const QList<QColor> ground = samples(boxes);
    if (ground.isEmpty())
        return 0.0;
    for (double opacity = 0; opacity < 1 + kVeilStep / 2; opacity += kVeilStep) {
        QColor layer = veil;
        layer.setAlphaF(float(std::min(1.0, opacity)));
        QList<QColor> veiled;
        veiled.reserve(ground.size());
        for (const QColor& shade : ground)
            veiled.append(ColorContrast::over(layer, shade));
        if (worst(text, veiled).first >= needed)
            return std::min(1.0, opacity);
    }
    return std::nullopt;
}
