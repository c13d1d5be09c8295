// Every text the guest reads on the home screen, judged on the pixels around it: in each design
// preset and colour theme, at the wide and the square screen, over the example and the hostile
// contexts, no text stands below 3:1 on its ground (below that a text cannot be read, and the
// display mends it where it is painted), and at 1920x1080 no text's capitals are lower than 12 px.
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "app/libs/zorvan_core/zorvan_setup.h"
#include "app/models/app_context.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/render_contexts.h"
#include "common/text_paint_recorder.h"
#include "startup/root_view.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "views/order/dialog_payment.h"
#include "views/promo/widget_promo_bar.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QTest>
#include <memory>

namespace {

const QSize kWide(1920, 1080);
const QSize kSquare(1080, 1080);
constexpr double kCapFloorPx = 12;

struct Look {
    const char* preset;
    const char* theme;
};

void PrintTo(const Look& look, std::ostream* out) {
    *out << look.preset << '_' << look.theme;
}

struct NamedContext {
    QString name;
    nlohmann::ordered_json json;
};

std::vector<NamedContext> allContexts() {
    std::vector<NamedContext> contexts;
    for (const std::string& name : test::exampleContexts())
        contexts.push_back({QString::fromStdString(name), test::exampleContext(name)});
    for (const test::BadInput& input : test::badInputs())
        contexts.push_back({QString::fromLatin1(input.name), JsonExact::parse(input.json.toStdString())});
    return contexts;
}

// The screen once its pictures have arrived and its passes have run: two grabs in a row agree.
QImage settled(QWidget* root) {
    QCoreApplication::processEvents();
    QImage last = root->grab().toImage();
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(30);
        const QImage next = root->grab().toImage();
        if (next == last)
            break;
        last = next;
    }
    return last;
}

class TextLegibilityTest : public AppFixture, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        test::await(ZorvanSetup::start());
    }
    test::ImageHost images;

    // Judges every text shown on the screen against the picture of it.
    void judgeScreen(QWidget* root, const QImage& picture, const QString& shot, bool wide) {
        const QString saveDir = qEnvironmentVariable("GUEST_SCREEN_RENDER_DIR");
        if (!saveDir.isEmpty())
            picture.save(QDir(saveDir).filePath(shot + ".png"));
        // Over the payment card's backdrop the guest reads the card; what lies beneath is
        // dimmed on purpose.
        QRect readable = root->rect();
        for (const QWidget* widget : root->findChildren<QWidget*>())
            if (const auto* card = dynamic_cast<const DialogPayment*>(widget);
                card && card->isVisibleTo(root))
                readable =
                    QRect(card->mapTo(root, card->cardGeometry().topLeft()), card->cardGeometry().size());
        for (const test::PaintedText& text : test::TextPaintRecorder::record(root)) {
            if (!readable.contains(text.box.center().toPoint()))
                continue;
            const test::TextOnGround seen = test::judge(picture, text);
            if (!seen.visible)
                continue;
            ++judged;
            const QString where = QStringLiteral("%1 \"%2\"").arg(shot, text.text.left(40));
            const double needed = ColorContrast::kFault;
            if (seen.contrast < needed) {
                const QString pair = QStringLiteral("%1 on %2: %3:1 (needs %4)")
                                         .arg(QColor(text.pen.rgb()).name(), seen.ground.name())
                                         .arg(seen.contrast, 0, 'f', 2)
                                         .arg(needed);
                if (lowContrast[pair].size() < 3)
                    lowContrast[pair] << where;
            }
            if (wide && text.capHeight < kCapFloorPx - 0.25) {
                const QString key = QStringLiteral("cap height %1 px").arg(text.capHeight, 0, 'f', 1);
                if (tooSmall[key].size() < 3)
                    tooSmall[key] << where;
            }
        }
    }

    // Failures grouped by colour pair or size, each with the first places it was seen.
    QMap<QString, QStringList> lowContrast;
    QMap<QString, QStringList> tooSmall;
    int judged = 0;
};

TEST_P(TextLegibilityTest, EveryTextStandsOutFromItsGroundAndIsLargeEnough) {
    ASSERT_TRUE(images.isListening());
    const Look look = GetParam();
    const auto design = di<ServiceZorvanDesign>();
    design->setDesignConfigType(QString::fromLatin1(look.preset));
    design->setDesignConfigColor(QString::fromLatin1(look.theme));
    for (const NamedContext& named : allContexts()) {
        const AppContext context = AppContext::fromJson(images.localised(named.json));
        for (const QSize size : {kWide, kSquare}) {
            di<ServiceAppContext>()->setContext(context);
            auto root = std::make_unique<RootView>();
            root->resize(size);
            root->show();
            QCoreApplication::processEvents();
            // Each page of the promotion bar in turn, the first one as the screen opens.
            WidgetPromoBar* bar = nullptr;
            for (QWidget* widget : root->findChildren<QWidget*>())
                if (auto* found = dynamic_cast<WidgetPromoBar*>(widget);
                    found && found->isVisibleTo(root.get()))
                    bar = found;
            const int pages = bar ? std::max(1, bar->itemCount()) : 1;
            for (int page = 0; page < pages; ++page) {
                if (page > 0)
                    bar->jumpToPage(page);
                const QImage picture = settled(root.get());
                const QString shot = QStringLiteral("%1_%2_%3_%4x%5%6")
                                         .arg(named.name, look.preset, look.theme)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(page > 0 ? QStringLiteral("_page%1").arg(page) : QString());
                judgeScreen(root.get(), picture, shot, size == kWide);
            }
        }
    }
    EXPECT_GT(judged, 100) << "the recorder saw too few texts to judge";
    const auto listed = [](const QMap<QString, QStringList>& failures) {
        QString text;
        for (auto it = failures.cbegin(); it != failures.cend(); ++it)
            text += QStringLiteral("\n  %1 — %2").arg(it.key(), it.value().join(QStringLiteral("; ")));
        return text.toStdString();
    };
    EXPECT_TRUE(lowContrast.isEmpty())
        << lowContrast.size() << " colour pairs that cannot be read:" << listed(lowContrast);
    EXPECT_TRUE(tooSmall.isEmpty()) << tooSmall.size()
                                    << " text sizes below the floor at 1920x1080:" << listed(tooSmall);
}

INSTANTIATE_TEST_SUITE_P(Looks, TextLegibilityTest,
                         ::testing::Values(Look{"basic", "light"}, Look{"basic", "dark"},
                                           Look{"classic", "light"}, Look{"classic", "dark"},
                                           Look{"modern", "light"}, Look{"modern", "dark"}),
                         [](const auto& info) {
                             return std::string(info.param.preset) + "_" + info.param.theme;
                         });

} // namespace
