#include "views/widgets/text_floor.h"

#include "app/libs/extensions/extensions.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <cmath>

namespace {
// 12 px on 1920 x 1080, where the display scale makes one reference unit 1.40625 px.
constexpr double kReferenceCapHeight = 12.0 / 1.40625;
} // namespace

namespace TextFloor {

double capHeight() {
    return ext::f(kReferenceCapHeight);
}

double capHeightOf(const QFont& font) {
    return QFontMetricsF(font).capHeight();
}

double pixelSize(const QFont& font) {
    const double wanted = capHeight();
    // Texts are fitted on every layout pass: each face is measured once per display scale.
    static QHash<QString, double> known;
    // The face actually found is part of the key: a brand font registered later answers the same
    // request with other proportions than the fallback did.
    const QString key =
        font.key() + QLatin1Char('|') + QFontInfo(font).family() + QLatin1Char('|') + QString::number(wanted);
    if (const auto it = known.constFind(key); it != known.cend())
        return *it;
    // Estimated from the font at its own size (no new face to load), then corrected a pixel at a
    // time, since hinting rounds cap heights at small sizes.
    QFont probe = font;
    const double ownSize = font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height();
    const double perPixel = ownSize > 0 ? capHeightOf(probe) / ownSize : 0;
    int size = perPixel > 0 ? std::max(1, static_cast<int>(std::ceil(wanted / perPixel))) : 1;
    auto reaches = [&](int pixels) {
        probe.setPixelSize(pixels);
        return capHeightOf(probe) >= wanted - 0.01;
    };
    for (int step = 0; step < 8 && !reaches(size); ++step)
        ++size;
    for (int step = 0; step < 8 && size > 1 && reaches(size - 1); ++step)
        --size;
    known.insert(key, size);
    return size;
}

} // namespace TextFloor
