/*
 * Fills itself with one cover-fitted image, chosen at construction from the design's address or,
 * when that yields no source, from a packaged asset.
 */
#include "ui/designed/widget_dish_placeholder.h"

#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "support/app/service_registry.h"
#include "ui/designed/design_image_view.h"

#include <QVBoxLayout>
#include <cmath>

WidgetDishPlaceholder::WidgetDishPlaceholder(double width, QWidget* parent)
    : QWidget(parent)
    , width_(width) {
    const auto source =
        DesignImageSource::fromAddress(di<ServiceZorvanDesign>()->designConfig().dishPlaceholder);
    image_ = new DesignImageView(
        source.value_or(DesignImageSource::asset(QStringLiteral("assets/images/dish_stub.svg"))),
        DesignImageView::Fit::cover, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image_);
    // The layout may stretch the widget both ways, so the size hint is a preference, not a limit.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize WidgetDishPlaceholder::sizeHint() const {
    // Rounds up so that a fractional width is not cut: 47.2 asks for a square of 48.
    const int side = static_cast<int>(std::ceil(width_));
    return {side, side};
}
