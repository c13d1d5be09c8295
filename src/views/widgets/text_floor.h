#pragma once

#include <QFont>

// The least size a text the guest reads may take: a capital 12 px tall on a 1920 x 1080 display,
// in proportion on others. Below it letters blur together from where the guest stands; a text
// that still does not fit there wraps or ends with an ellipsis instead of shrinking further.
namespace TextFloor {
// The least cap height in pixels for the display in force.
double capHeight();
// The least whole pixel size at which the font (its family, weight and stretch) reaches that cap
// height.
double pixelSize(const QFont& font);
// The font's cap height at its own size.
double capHeightOf(const QFont& font);
} // namespace TextFloor
