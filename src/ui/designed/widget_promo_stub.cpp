/*
 * Shows one banner image edge to edge, chosen at construction from the design's configured
 * address.
 */
#include "ui/designed/widget_promo_stub.h"

#include "app/app_assets.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "support/app/service_registry.h"
#include "ui/designed/design_image_view.h"

#include <QVBoxLayout>

WidgetPromoStub::WidgetPromoStub(QWidget* parent)
    : QWidget(parent) {
    const auto source =
        DesignImageSource::fromAddress(di<ServiceZorvanDesign>()->designConfig().promotionBannerPlaceholder);
    // The preset's asset steps in when the address yields no source. The view is a child of this
    // widget, which deletes it.
    image_ = new DesignImageView(source.value_or(DesignImageSource::asset(designedAsset())),
                                 DesignImageView::Fit::bottomWidth, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image_);
}
