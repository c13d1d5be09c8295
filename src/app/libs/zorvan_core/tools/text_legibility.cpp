/*
 * Judges the colour as blended onto the ground, then returns the designed one or a mended one.
 */
#include "app/libs/zorvan_core/tools/text_legibility.h"

#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "support/app/service_registry.h"

QColor TextLegibility::on(const QColor& ground, const QColor& designed, double pixelSize,
                          std::string_view key) {
    const QColor shown = ColorContrast::over(designed, ground);
    const double ratio = ColorContrast::ratio(shown, ground);
    if (ratio >= ColorContrast::kFault)
        return designed;
    // Fetched only once the contrast has failed, so readable text needs no design service.
    const auto design = di<ServiceZorvanDesign>();
    if (!key.empty() && design->isBrandColor(key)) {
        design->warnBrandContrast(key, ratio);
        return designed;
    }
    // Starts from the blended colour, so a mended result is opaque.
    return ColorContrast::withLightnessFor(shown, ground, ColorContrast::mendTarget(pixelSize));
}
