// Renders the home screen for every example context and for hostile ones, in each design preset
// at the wide and the square screen, and checks the pictures the guest would see: something is
// drawn and no text that must be read whole is cut.
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/zorvan_setup.h"
#include "app/models/app_context.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/render_contexts.h"
#include "fake_backend/fake_backend.h"
#include "startup/root_view.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "views/widgets/text_cut_report.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using test::BadInput;
using test::badInputs;
using test::exampleContexts;
using test::examplesDir;

const char* const kPresets[] = {"basic", "classic", "modern"};
const QSize kSizes[] = {{1920, 1080}, {1080, 1080}};

QString sizeText(QSize size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Blank means a single flat colour, or nearly so: fewer than a few colours, or one colour over
// all but a sliver of the sampled pixels.
QString blankness(const QImage& image) {
    QHash<QRgb, int> counts;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5, ++samples)
            ++counts[image.pixel(x, y)];
    int top = 0;
    for (const int count : counts)
        top = qMax(top, count);
    if (counts.size() < 4)
        return QStringLiteral("only %1 colours").arg(counts.size());
    if (top > samples * 0.98)
        return QStringLiteral("one colour over %1% of the picture").arg(100.0 * top / samples, 0, 'f', 1);
    return {};
}

// Width a word-wrapped label's text takes at the label's width: its widest line, which is wider
// than the label only when a word longer than a line cannot be broken.
double wrappedWidth(const QLabel* label, double width) {
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (rich)
        document.setHtml(label->text());
    else
        document.setPlainText(label->text());
    document.setTextWidth(width);
    return document.idealWidth();
}

// The label's name, or else the class of the nearest named or own-class view holding it, for
// telling which one it is.
QString whereIs(const QWidget* label) {
    if (!label->objectName().isEmpty())
        return label->objectName();
    for (const QWidget* widget = label->parentWidget(); widget; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty())
            return widget->objectName();
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(*widget).name(), nullptr, nullptr, &status);
        const QString type = QString::fromLatin1(status == 0 ? name : typeid(*widget).name());
        std::free(name);
        if (type != QLatin1String("QWidget"))
            return type;
    }
    return QStringLiteral("QLabel");
}

// Shown labels whose text does not fit: a single-line label narrower than its text, or a wrapped
// one with a word wider than itself. Labels cut with an ellipsis were cut on purpose.
QStringList cutLabels(const QWidget* root) {
    QStringList offenders;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty() || label->text().contains(QChar(0x2026)))
            continue;
        const bool wrapped = label->wordWrap();
        const double available =
            wrapped ? label->contentsRect().width() - 2 * label->margin() : double(label->width());
        const double needed = wrapped ? wrappedWidth(label, available) : double(label->sizeHint().width());
        if (needed > available + 0.5)
            offenders << QStringLiteral("%1 [%2] needs %3 of %4")
                             .arg(whereIs(label), label->text().left(160))
                             .arg(needed)
                             .arg(available);
    }
    return offenders;
}

class ScreenHomeRenderFixture : public AppFixture {
protected:
    // The brand's fonts, texts and build configuration, as the display starts with: text widths
    // depend on them.
    void SetUp() override {
        AppFixture::SetUp();
        test::await(ZorvanSetup::start());
    }

    // Renders `json` in every preset at every size and checks each picture; `name` names the saved
    // pictures.
    void renderEverywhere(const QString& name, const nlohmann::ordered_json& json) {
        ASSERT_TRUE(images.isListening());
        AppContext context;
        ASSERT_NO_THROW(context = AppContext::fromJson(images.localised(json)))
            << JsonExact::dump(json).substr(0, 2000);
        const QByteArray saveDir = qgetenv("GUEST_SCREEN_RENDER_DIR");
        if (!saveDir.isEmpty())
            QDir().mkpath(QString::fromLocal8Bit(saveDir));
        for (const char* preset : kPresets) {
            for (const QSize size : kSizes) {
                const QString shot = QStringLiteral("%1_%2_%3").arg(name, preset, sizeText(size));
                SCOPED_TRACE(shot.toStdString());
                di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
                di<ServiceAppContext>()->setContext(context);

                auto root = std::make_unique<RootView>();
                root->resize(size);
                root->show();
                // Amount columns settle on their width after the first painted frame: let that
                // frame and the passes it triggers run, then check what stays on the screen.
                QCoreApplication::processEvents();
                root->grab();
                QCoreApplication::processEvents();
                // A view that draws nothing until its pictures arrive (the idle slides) gets them
                // from the local host; one that stays blank fails below.
                const auto drawn = [&] { return blankness(root->grab().toImage()).isEmpty(); };
                if (!drawn())
                    (void)QTest::qWaitFor(drawn, 3000);
                TextCutReport::takeAll();
                const QImage image = root->grab().toImage();
                const QStringList cuts = TextCutReport::takeAll();

                if (!saveDir.isEmpty())
                    image.save(QDir(QString::fromLocal8Bit(saveDir)).filePath(shot + ".png"));
                ASSERT_EQ(image.size(), size);
                const QString blank = blankness(image);
                EXPECT_TRUE(blank.isEmpty()) << "blank picture: " << blank.toStdString();
                EXPECT_TRUE(cuts.isEmpty()) << "cut texts:\n  " << cuts.join("\n  ").toStdString();
                const QStringList labels = cutLabels(root.get());
                EXPECT_TRUE(labels.isEmpty()) << "cut labels:\n  " << labels.join("\n  ").toStdString();
            }
        }
    }

    test::ImageHost images;
};

// ---- The example contexts shipped with the display ----

class ExampleContextRenderTest : public ScreenHomeRenderFixture,
                                 public ::testing::WithParamInterface<std::string> {};

TEST_P(ExampleContextRenderTest, RendersWholeInEveryPresetAndSize) {
    const QString name = QString::fromStdString(GetParam());
    QFile file(QDir(examplesDir()).filePath(name + ".json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    renderEverywhere(name, JsonExact::parse(file.readAll().toStdString()));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleContextRenderTest, ::testing::ValuesIn(exampleContexts()),
                         [](const auto& info) { return info.param; });

// ---- Contexts a terminal should never send, which must still show a sound screen ----

class BadInputRenderTest : public ScreenHomeRenderFixture, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputRenderTest, RendersWholeInEveryPresetAndSize) {
    const BadInput& input = GetParam();
    nlohmann::ordered_json json;
    ASSERT_NO_THROW(json = JsonExact::parse(input.json.toStdString())) << input.json.left(2000).toStdString();
    renderEverywhere(QString::fromLatin1(input.name), json);
}

INSTANTIATE_TEST_SUITE_P(BadInputs, BadInputRenderTest, ::testing::ValuesIn(badInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
