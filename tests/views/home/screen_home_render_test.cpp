// Renders the home screen for every example context and for hostile ones, in each design preset
// at the wide and the square screen, and checks the pictures the guest would see: something is
// drawn and no text that must be read whole is cut.
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/zorvan_setup.h"
#include "app/models/app_context.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/test_images.h"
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

const char* const kPresets[] = {"basic", "classic", "modern"};
const QSize kSizes[] = {{1920, 1080}, {1080, 1080}};

QString examplesDir() {
    return QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/assets/contexts");
}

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

// Every image address of a context (greeting slides and logo, dish and promotion pictures) points
// at this host instead, so that the screens show real pictures without leaving the machine.
class ImageHost {
public:
    ImageHost() {
        QImage picture(640, 360, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 640, 360);
        gradient.setColorAt(0, QColor(0xE0, 0x6D, 0x2B));
        gradient.setColorAt(1, QColor(0x2B, 0x5F, 0xE0));
        painter.fillRect(picture.rect(), gradient);
        painter.setBrush(QColor(0xF5, 0xD0, 0x40));
        painter.drawEllipse(QPoint(320, 180), 120, 120);
        painter.end();
        png_ = test::encode(picture);
        backend_.addRule(
            {{}, QRegularExpression(QStringLiteral("^/images/")), {200, png_, "image/png", 0}, -1});
        port_ = backend_.start();
    }

    bool isListening() const { return port_ != 0; }

    // The context with each image address moved here, keeping its path.
    nlohmann::ordered_json localised(nlohmann::ordered_json json) const {
        rewrite(json, false);
        return json;
    }

private:
    QString local(const QString& address) const {
        const QUrl url(address);
        if (!url.isValid() || url.host().isEmpty())
            return address;
        return QStringLiteral("http://127.0.0.1:%1/images%2").arg(port_).arg(url.path());
    }

    void rewrite(nlohmann::ordered_json& node, bool isImage) const {
        if (node.is_string() && isImage) {
            node = local(QString::fromStdString(node.get<std::string>())).toStdString();
        } else if (node.is_array()) {
            for (auto& item : node)
                rewrite(item, isImage);
        } else if (node.is_object()) {
            for (auto& [key, value] : node.items())
                rewrite(value,
                        key == "imageUrl" || key == "greetingLogoImage" || key == "greetingPromoImages");
        }
    }

    FakeBackend backend_;
    QByteArray png_;
    quint16 port_ = 0;
};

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

    ImageHost images;
};

// ---- The example contexts shipped with the display ----

std::vector<std::string> exampleContexts() {
    std::vector<std::string> names;
    for (const QFileInfo& file : QDir(examplesDir()).entryInfoList({"*.json"}, QDir::Files, QDir::Name))
        names.push_back(file.completeBaseName().toStdString());
    return names;
}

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

QString repeated(const QString& word, int length) {
    QString text;
    while (text.size() < length)
        text += word;
    return text.left(length);
}

// Every name of an order (dishes, modifiers, client, greetings, promotions) set to `%1`; a closed
// order shows the payment card, an open one the panels.
const char* const kNamedOrder = R"({
  "greetingText": "%1",
  "orderOpened": true,
  "currentIikoScreen": "%2",
  "order": {
    "number": "1048",
    "orderItems": [
      {"itemType": 1, "primary": {"name": "%1", "quantity": 1, "price": 100, "cost": 100,
        "modifiers": [{"name": "%1", "quantity": 1, "price": 10, "cost": 10}]},
       "modifiers": [{"name": "%1", "quantity": 1, "price": 0, "cost": 0}]},
      {"itemType": 2, "primary": {"name": "%1", "quantity": 0.5, "price": 200, "cost": 100},
       "secondary": {"name": "%1", "quantity": 0.5, "price": 200, "cost": 100}}
    ],
    "loyalty": {
      "recommendations": [{"name": "%1", "tags": ["%1"], "imageUrl": "https://cdn.test/dish.jpg",
        "price": 320, "weight": 150, "weightType": "г"}],
      "promotions": [{"name": "%1", "tags": ["%1"], "imageUrl": "https://cdn.test/promo.jpg"}],
      "clientGreetingMessage": "%1",
      "anonymousGreetingText": "%1",
      "anonymousLoyaltyText": "%1",
      "anonymousQrData": "https://loyalty.test/join",
      "orderPointsEarned": 10,
      "loyaltyEnabled": true,
      "bonusEarnEnabled": true
    },
    "client": {"name": "%1", "surname": "%1"},
    "status": "%3"
  }
})";

// The same order for an anonymous guest.
QString anonymous(QString json) {
    return json.remove(QRegularExpression(QStringLiteral(R"("client": \{[^}]*\},)")));
}

QString named(const QString& name, bool paying = false) {
    return QString::fromUtf8(kNamedOrder)
        .arg(name, paying ? QStringLiteral("OrderPayScreen") : QStringLiteral("OrderEditScreen"),
             paying ? QStringLiteral("Closed") : QStringLiteral("New"));
}

QString manyPositions(int count) {
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << QStringLiteral(R"({"itemType": 1, "primary": {"name": "Позиция %1", "quantity": %1,
            "price": 100.5, "cost": %2, "modifiers": [{"name": "Соус", "quantity": 1, "price": 10,
            "cost": 10}]}, "modifiers": []})")
                     .arg(i)
                     .arg(i * 100.5, 0, 'f', 1);
    return QStringLiteral(R"({"orderOpened": true, "order": {"number": "9999", "orderItems": [%1],
        "client": {"name": "Анна"}, "loyalty": {"clientPointsTotal": 12450, "loyaltyEnabled": true},
        "discountAmount": 50, "status": "New"}})")
        .arg(items.join(','));
}

const char* const kHugeAmounts = R"({
  "orderOpened": true,
  "currentIikoScreen": "%1",
  "roundingRule": "None",
  "order": {
    "number": "1048",
    "orderItems": [
      {"itemType": 1, "primary": {"name": "Стейк", "quantity": 123456789012, "price": 123456789012.99,
        "cost": 999999999999.99, "modifiers": [{"name": "Соус", "quantity": 123456789012,
        "price": 123456789012.99, "cost": 999999999999.99}]}, "modifiers": []},
      {"itemType": 2, "primary": {"name": "Пицца", "quantity": 0.5, "price": 123456789012.99,
        "cost": 61728394506.49}, "secondary": {"name": "Пицца", "quantity": 0.5,
        "price": 123456789012.99, "cost": 61728394506.5},
       "modifiers": [{"name": "Борт", "quantity": 1, "price": 123456789012.99, "cost": 123456789012.99}]}
    ],
    "loyalty": {
      "recommendations": [{"name": "Медовик", "price": 123456789012.99, "weight": 123456789012,
        "weightType": "г"}],
      "clientGreetingMessage": "Анна, у вас 123456789012 баллов",
      "clientPointsTotal": 123456789012,
      "clientPointsAvailable": 123456789012,
      "orderPointsSpent": 123456789012.99,
      "orderPointsEarned": 123456789012,
      "promotionsApplied": 123456789012,
      "loyaltyEnabled": true,
      "bonusEarnEnabled": true
    },
    "client": {"name": "Анна"},
    "discountAmount": 123456789012.99,
    "status": "%2"
  }
})";

QString hugeAmounts(bool paying) {
    return QString::fromUtf8(kHugeAmounts)
        .arg(paying ? QStringLiteral("OrderPayScreen") : QStringLiteral("OrderEditScreen"),
             paying ? QStringLiteral("Closed") : QStringLiteral("New"));
}

const char* const kNegativeAmounts = R"({
  "orderOpened": true,
  "order": {
    "number": "-1",
    "orderItems": [
      {"itemType": 1, "primary": {"name": "Возврат", "quantity": -2, "price": -450.5, "cost": -901,
        "modifiers": [{"name": "Соус", "quantity": -1, "price": -40, "cost": -40}]}, "modifiers": []},
      {"itemType": 1, "primary": {"name": "Эспрессо", "quantity": 1, "price": 160, "cost": 160}}
    ],
    "loyalty": {
      "recommendations": [{"name": "Медовик", "price": -320, "weight": -150, "weightType": "г"}],
      "clientPointsTotal": -12450,
      "clientPointsAvailable": -3200,
      "orderPointsSpent": -140.5,
      "orderPointsEarned": -57,
      "loyaltyEnabled": true,
      "bonusEarnEnabled": true
    },
    "client": {"name": "Анна"},
    "discountAmount": -626.05,
    "status": "New"
  }
})";

struct BadInput {
    const char* name;
    QString json;
};

// Keeps gtest from dumping the JSON bytes when it names a case.
void PrintTo(const BadInput& input, std::ostream* out) {
    *out << input.name;
}

std::vector<BadInput> badInputs() {
    const QString withSpaces = repeated(QStringLiteral("Очень длинное название блюда "), 300);
    const QString withoutSpaces = repeated(QStringLiteral("Оченьдлинноеназваниеблюда"), 300);
    return {
        {"many_positions", manyPositions(500)},
        {"huge_amounts", hugeAmounts(false)},
        {"huge_amounts_paid", hugeAmounts(true)},
        {"negative_amounts", QString::fromUtf8(kNegativeAmounts)},
        {"empty_names", named(QString())},
        {"empty_names_anonymous", anonymous(named(QString()))},
        {"empty_names_paid", named(QString(), true)},
        {"long_names_with_spaces", named(withSpaces)},
        {"long_names_with_spaces_anonymous", anonymous(named(withSpaces))},
        {"long_names_with_spaces_paid", named(withSpaces, true)},
        {"long_names_without_spaces", named(withoutSpaces)},
        {"long_names_without_spaces_anonymous", anonymous(named(withoutSpaces))},
        {"long_names_without_spaces_paid", named(withoutSpaces, true)},
        {"missing_order", QStringLiteral(R"({"orderOpened": true})")},
        {"missing_order_paying", QStringLiteral(R"({"orderOpened": true, "order": null,
            "currentIikoScreen": "OrderPayScreen"})")},
    };
}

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
