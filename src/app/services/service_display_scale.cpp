/*
 * Picks the reference screen whose shape is nearer to the window's and divides the window size by
 * it to get the factors. A missing view or a window without area keeps the earlier factors and
 * calls no listener.
 */
#include "app/services/service_display_scale.h"

#include "support/libs/logger/log.h"

#include <QWidget>
#include <cmath>

namespace {
const QSizeF kWideReference(1024, 768);
const QSizeF kSquareReference(768, 768);
} // namespace

void ServiceDisplayScale::init(const QWidget* context) {
    if (!context) {
        logE("Error init context is Null or not mounted");
        return;
    }
    const QWidget* window = context->window();
    init(QSizeF(window->size()), window->devicePixelRatioF());
}

void ServiceDisplayScale::init(const QSizeF& logicalSize, double devicePixelRatio) {
    const double width = logicalSize.width() * devicePixelRatio;
    const double height = logicalSize.height() * devicePixelRatio;
    logI(QStringLiteral("Display size h[%1] w[%2]").arg(height).arg(width));
    if (width <= 0 || height <= 0) {
        // A window without area (minimised, not yet laid out) would give infinite factors.
        logE("Error init context is Null or not mounted");
        return;
    }

    const double ratio = width / height;
    // The switch lies at a ratio of 7/6, halfway between 4:3 and 1:1; portrait windows get the
    // square reference.
    const QSizeF reference =
        std::abs(ratio - 4.0 / 3.0) <= std::abs(ratio - 1.0) ? kWideReference : kSquareReference;
    defaultSize_ = reference * devicePixelRatio;
    logI(QStringLiteral("Default size Size(%1, %2)").arg(defaultSize_.width()).arg(defaultSize_.height()));

    // The pixel ratio is in both sizes and cancels out: a 1920 x 1080 window gives 1.875 and
    // 1.40625, and scaleF_ takes the smaller so that content fits both ways.
    scaleW_ = width / defaultSize_.width();
    scaleH_ = height / defaultSize_.height();
    scaleF_ = scaleW_ < scaleH_ ? scaleW_ : scaleH_;
    logI(QStringLiteral("ScaleFactor in app w[%1] h[%2] fs[%3]").arg(scaleW_).arg(scaleH_).arg(scaleF_));

    // A listener must not remove itself here, as erasing the current entry would break the loop.
    for (const auto& [id, listener] : listeners_)
        listener();
}

int ServiceDisplayScale::addListener(Listener listener) {
    const int id = nextListenerId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void ServiceDisplayScale::removeListener(int id) {
    listeners_.erase(id);
}
