#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The debug screen's own look: dark, with a red accent and the "Roboto" family, whatever the
// brand design says. Sizes are logical pixels.
struct DebugScreenStyle {
    static inline const QColor background{0x21, 0x21, 0x21};
    static inline const QColor accent{0xF4, 0x43, 0x36};
    static inline const QColor text{Qt::white};
    // White at 24 % and at 4 %: section lines and section panels.
    static inline const QColor line{255, 255, 255, 61};
    static inline const QColor panel{255, 255, 255, 10};
    static inline const QString fontFamily = QStringLiteral("Roboto");

    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal) {
        QFont font(fontFamily);
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        return font;
    }
};
