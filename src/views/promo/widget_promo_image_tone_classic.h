#pragma once

#include <QColor>
#include <QWidget>

// The tone's colours under the design in force.
struct PromoImageToneStyle {
    QColor baseColor;
    QColor gradientColor;

    static PromoImageToneStyle current();
};

// Darkens (or, in the light theme, pales) a classic promotion picture so that its name reads:
// an even veil of the base colour with a gradient of the gradient colour rising from the bottom.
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
