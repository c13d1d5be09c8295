/*
 * Builds brand text styles, derives changed copies of them and turns them into a QFont. The with
 * methods leave the original untouched.
 */
#include "app/libs/zorvan_core/models/text_style.h"

#include <algorithm>
#include <cmath>

// Colour stays unset and the fallback family keeps its default.
TextStyle TextStyle::of(const QString& family, double size, std::optional<double> letterSpacing,
                        double height, std::optional<double> wght, std::optional<double> wdth) {
    TextStyle style;
    style.fontFamily = family;
    style.size = size;
    style.letterSpacing = letterSpacing;
    style.height = height;
    style.wght = wght;
    style.wdth = wdth;
    return style;
}

TextStyle TextStyle::withSize(double newSize) const {
    TextStyle copy = *this;
    copy.size = newSize;
    return copy;
}

TextStyle TextStyle::withColor(const QColor& newColor) const {
    TextStyle copy = *this;
    copy.color = newColor;
    return copy;
}

// Line height and colour have no place in a QFont, so the caller must apply them itself.
QFont TextStyle::toFont() const {
    QFont font;
    QStringList families;
    if (!fontFamily.isEmpty())
        families << fontFamily;
    // A fallback equal to the main family or to an earlier fallback is skipped, and the order of
    // preference is kept.
    for (const QString& fallback : fontFamilyFallback)
        if (!families.contains(fallback))
            families << fallback;
    font.setFamilies(families);
    // QFont needs a whole pixel size above zero: 13.5 becomes 14, 0.2 is raised to 1, and a
    // missing size counts as 14.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size.value_or(14)))));
    if (letterSpacing)
        font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    if (wght)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(static_cast<int>(std::lround(*wght)), 1, 1000)));
    if (wdth)
        font.setStretch(std::clamp(static_cast<int>(std::lround(*wdth)), 1, 4000));
    return font;
}
