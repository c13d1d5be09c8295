#pragma once

#include <QGraphicsEffect>
#include <QRectF>
#include <functional>

// Clips a view and everything on it to a rounded rectangle, with smooth edges. The corner radius
// is asked for at each paint, from the box being clipped, so it follows the view's size and design.
class RoundedClipEffect : public QGraphicsEffect {
public:
    using Radius = std::function<double(const QRectF& box)>;

    RoundedClipEffect(Radius radius, QObject* parent);

protected:
    void draw(QPainter* painter) override;

private:
    Radius radius_;
};
