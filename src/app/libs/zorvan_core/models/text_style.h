#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

// A brand text style: what the design documents say about a text, independent of any widget.
// Letter spacing is in pixels (the documents give it in per cent of the size), line height is a
// multiple of the size, "wght" and "wdth" are the font's weight and width axes.
struct TextStyle {
    std::optional<double> size;
    std::optional<double> letterSpacing;
    std::optional<double> height;
    QString fontFamily;
    QStringList fontFamilyFallback{QStringLiteral("Pragmatica")};
    std::optional<double> wght;
    std::optional<double> wdth;
    std::optional<QColor> color;

    static TextStyle of(const QString& family, double size, std::optional<double> letterSpacing,
                        double height, std::optional<double> wght, std::optional<double> wdth);

    TextStyle withSize(double newSize) const;
    TextStyle withColor(const QColor& newColor) const;

    // The style as a QFont: pixel size, absolute letter spacing, "wght" as the weight (the same
    // 1-1000 scale) and "wdth" as the stretch (per cent of the normal width).
    QFont toFont() const;

    bool operator==(const TextStyle&) const = default;
};
