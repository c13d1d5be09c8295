#pragma once

#include <QColor>
#include <QWidget>

// The tone's colours under the design in force.
struct PromoImageToneStyle {
    QColor baseColor;
    QColor gradientColor;
    // How strongly the top of the picture is veiled behind the name.
    double nameVeil = 0.6;

    static PromoImageToneStyle current();
};

// Darkens a classic promotion picture so that its light name reads on it: an even veil of the
// base colour, a deeper one falling from the top where the name stands, and a gradient of the
// gradient colour rising from the bottom.
class WidgetPromoImageToneClassic : public QWidget {
public:
    explicit WidgetPromoImageToneClassic(QWidget* parent = nullptr);

    static QColor baseColor();
    static QColor gradientColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The card is built anew after a design change, and its tone with it.
    PromoImageToneStyle style_;
};
