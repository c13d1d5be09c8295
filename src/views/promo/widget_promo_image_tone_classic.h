#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// The tone's colours under the design in force.
struct PromoImageToneStyle {
    QColor baseColor;
    QColor gradientColor;

    static PromoImageToneStyle current();
};

// Darkens a classic promotion picture so that its name reads on it: an even layer of the base
// colour at 30 %, and a gradient of the gradient colour rising from 60 % at the bottom to nothing
// at the top. Where the name still cannot be read on what lies beneath, a third layer of the base
// colour, as faint as will do, lies behind the name.
class WidgetPromoImageToneClassic : public QWidget {
public:
    explicit WidgetPromoImageToneClassic(QWidget* parent = nullptr);

    static QColor baseColor();
    static QColor gradientColor();

    // The two layers over the rectangle.
    static void paintLayers(QPainter& painter, const QRect& rect, const PromoImageToneStyle& style);

    // The layer behind the name: its opacity (0 for none) and how far down the name reaches.
    void setNameVeil(double opacity, double nameBottom);
    double nameVeil() const { return nameVeil_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The card is built anew after a design change, and its tone with it.
    PromoImageToneStyle style_;
    double nameVeil_ = 0;
    double nameBottom_ = 0;
};
