/*
 * Applies small brand designs and checks what the widgets derive from them: the kind of progress
 * indicator, the button radius and the place an image is loaded from. Each design is applied first
 * and the static rule is asked afterwards, so the answers depend on shared state and on the order
 * of calls.
 */
#include "app/libs/zorvan_core/brand_fixture.h"
#include "ui/designed/design_image_view.h"
#include "ui/designed/widget_app_button.h"
#include "ui/designed/widget_app_progress_indicator.h"

using Json = nlohmann::ordered_json;
using IndicatorKind = WidgetAppProgressIndicator::Kind;

class DesignedRulesTest : public BrandFixture {};

TEST_F(DesignedRulesTest, PreloaderFileThatWasNotPreloaded) {
    // A null file leaves the key out of the design, while "" sets it to an empty text; both give
    // dots.
    const struct {
        Json file;
        IndicatorKind kind;
    } table[] = {
        {nullptr, IndicatorKind::dots},
        {"", IndicatorKind::dots},
        {"https://cdn/brand/loader.PNG", IndicatorKind::empty},
        {"loader.jpg", IndicatorKind::empty},
        {"brand/loader.svg", IndicatorKind::empty},
        {"brand/loader.gif", IndicatorKind::dots},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.file.dump());
        Json design = {{"preset", "modern"}};
        if (!row.file.is_null())
            design["preloader_file"] = row.file;
        applyDesign(design);
        QString path;
        EXPECT_EQ(WidgetAppProgressIndicator::kind(&path), row.kind);
        // Only the part after the last slash counts, so "brand/loader.svg" becomes
        // "assets/images/loader.svg".
        if (row.kind == IndicatorKind::empty)
            EXPECT_EQ(path, "assets/images/" +
                                QString::fromStdString(row.file.get<std::string>()).section('/', -1));
    }
}

TEST_F(DesignedRulesTest, BrandButtonRadiusGivenAsText) {
    applyDesign({{"preset", "classic"}, {"button_border_radius", "12"}});
    EXPECT_EQ(WidgetAppButton::cornerRadius(), 12);
    // The radius 12 must not survive into a design without the key.
    applyDesign({{"preset", "classic"}});
    EXPECT_EQ(WidgetAppButton::cornerRadius(), 0);
}

TEST_F(DesignedRulesTest, PlaceholderAddressOnTheDevelopmentPath) {
    const auto packaged = DesignImageSource::fromAddress(QStringLiteral("/images/dish.SVG"));
    ASSERT_TRUE(packaged);
    EXPECT_FALSE(packaged->isNetwork);
    EXPECT_EQ(packaged->location, "assets/images/dish.SVG");
    EXPECT_TRUE(packaged->isSvg);

    ServiceZorvanBuildConfig::isDevConfig = true;
    ServiceZorvanBuildConfig::setDebugUrl(QStringLiteral("https://config.example.test/api/"));
    const auto network = DesignImageSource::fromAddress(QStringLiteral("/images/dish.SVG"));
    ASSERT_TRUE(network);
    EXPECT_TRUE(network->isNetwork);
    EXPECT_TRUE(network->isSvg);
    // The address replaces the whole path of the debug url, so "/api/" is dropped.
    EXPECT_EQ(network->location, "https://config.example.test/images/dish.SVG");
    EXPECT_FALSE(DesignImageSource::fromAddress(std::nullopt));
}
