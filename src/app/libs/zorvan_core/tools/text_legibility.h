#pragma once

#include <QColor>
#include <string_view>

// The colour a text is painted in on its ground. A designed colour stays as designed unless the
// text cannot be read on that ground (below 3:1); then, where it is painted, its lightness moves
// just far enough (3:1 from 24 px up, 4.5:1 below), its hue kept. The palette itself never
// changes, and a colour the brand set itself is never moved: it stays, with one warning per key.
class TextLegibility {
public:
    // `key` names where the designed colour comes from: a key of the active preset's block
    // ("general"), a top-level colour of the design ("banner_label_text_color"), or nothing for a
    // colour of the display's own. A see-through colour is judged, and mended, as it shows on the
    // ground.
    static QColor on(const QColor& ground, const QColor& designed, double pixelSize,
                     std::string_view key = {});
};
