#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>

namespace test {

// How many pixels of the area (clipped to the image) lie within the tolerance of the colour, in
// each of red, green and blue.
inline int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance) {
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance &&
                std::abs(c.green() - color.green()) <= tolerance &&
                std::abs(c.blue() - color.blue()) <= tolerance)
                ++count;
        }
    return count;
}

// A see-through colour laid over an opaque ground, as a painter composes them.
inline QColor over(const QColor& ground, const QColor& veil) {
    const double a = veil.alphaF();
    return QColor::fromRgbF(static_cast<float>(ground.redF() * (1 - a) + veil.redF() * a),
                            static_cast<float>(ground.greenF() * (1 - a) + veil.greenF() * a),
                            static_cast<float>(ground.blueF() * (1 - a) + veil.blueF() * a));
}

// Whether two colours are the same in red, green and blue within the tolerance.
inline bool sameColor(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace test
