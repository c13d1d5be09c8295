// A screen at rest costs nothing: once its pictures are in, and while no animation runs and no
// timer is due, no view is painted again. A view that schedules its next paint from its paint
// keeps the UI thread busy for as long as it is shown.
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/zorvan_setup.h"
#include "app/models/app_context.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/render_contexts.h"
#include "common/test_images.h"
#include "fake_backend/fake_backend.h"
#include "startup/root_view.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "support/tools/network_image_loader.h"
#include "ui/designed/widget_app_divider.h"
#include "ui/designed/widget_app_progress_indicator.h"
#include "ui/designed/widget_shimmer_placeholder.h"
#include "views/home/widget_anonym.h"
#include "views/home/widget_client.h"
#include "views/home/widget_profile_image.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

namespace {
using test::examplesDir;

QString className(const QObject* object) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    const QString text = QString::fromLatin1(status == 0 ? name : typeid(*object).name());
    std::free(name);
    return text;
}

// Watches a window at rest: the paints of its views outside the areas where something is meant to
// move (a turning progress indicator, a shimmer while a picture loads), and the timers that fire
// (an animation that runs, even unseen, wakes the UI thread at every frame).
class RestWatch : public QObject {
public:
    explicit RestWatch(QWidget* window)
        : window_(window) {
        qApp->installEventFilter(this);
    }
    ~RestWatch() override { qApp->removeEventFilter(this); }

    // Spins the event loop until no view has been painted for `quietMs`, at most `limitMs`.
    void settle(int quietMs = 100, int limitMs = 3000) {
        QElapsedTimer total;
        total.start();
        do {
            reset();
            QTest::qWait(quietMs);
        } while (!paints_.isEmpty() && total.elapsed() < limitMs);
    }

    // The views painted over `ms` of rest, one line each; empty when none was.
    std::string paintsOver(int ms) {
        reset();
        QTest::qWait(ms);
        return paints_.join(QLatin1Char('\n')).toStdString();
    }
    // The timers that fired in the same span; those of a shown moving view are expected.
    std::string timers() const {
        return isMovingShown() ? std::string() : timers_.join(QStringLiteral(", ")).toStdString();
    }
    bool sawPaint() const { return !paints_.isEmpty(); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Qt's font cache ages the text sizes a layout tried on a timer of its own (once a second
        // while it shrinks, then every few minutes): Qt's housekeeping, not a view's.
        if (event->type() == QEvent::Timer && !timers_.contains(className(object)) &&
            className(object) != QLatin1String("QFontCache"))
            timers_ << className(object);
        if (event->type() != QEvent::Paint || !object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        if (widget != window_ && !window_->isAncestorOf(widget))
            return false;
        const QRect painted =
            static_cast<QPaintEvent*>(event)->rect().translated(widget->mapTo(window_, QPoint()));
        if (!(QRegion(painted) - movingArea()).isEmpty())
            paints_ << QStringLiteral("%1 %2,%3 %4x%5")
                           .arg(className(widget))
                           .arg(painted.x())
                           .arg(painted.y())
                           .arg(painted.width())
                           .arg(painted.height());
        return false;
    }

private:
    void reset() {
        paints_.clear();
        timers_.clear();
    }
    QRegion movingArea() const {
        QRegion area;
        for (QWidget* view : window_->findChildren<QWidget*>()) {
            const bool moving = dynamic_cast<WidgetAppProgressIndicator*>(view) ||
                                dynamic_cast<WidgetShimmerPlaceholder*>(view);
            if (moving && view->isVisible())
                area += QRect(view->mapTo(window_, QPoint()), view->size());
        }
        return area;
    }
    bool isMovingShown() const { return !movingArea().isEmpty(); }

    QWidget* window_;
    QStringList paints_;
    QStringList timers_;
};

// Every http(s) address of a context moved to the local server, keeping its path.
void localise(nlohmann::ordered_json& node, const QString& origin) {
    if (node.is_string()) {
        const QString text = QString::fromStdString(node.get<std::string>());
        const QUrl url(text);
        if (url.scheme().startsWith(QLatin1String("http")) && !url.host().isEmpty())
            node = (origin + url.path()).toStdString();
    } else if (node.is_array() || node.is_object()) {
        for (auto& item : node)
            localise(item, origin);
    }
}

class RestingScreenTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_NE(backend.start(), 0);
        backend.addRule(
            {{}, QRegularExpression(QStringLiteral("^/missing")), {404, "no", "text/plain", 0}, -1});
        const QByteArray png = test::solidPng(QColor(0xE0, 0x6D, 0x2B), {320, 180});
        backend.addRule({{}, QRegularExpression(QStringLiteral("^/")), {200, png, "image/png", 0}, -1});
    }

    void setContext(const QString& json) {
        di<ServiceAppContext>()->setContext(AppContext::fromJson(JsonExact::parse(json.toStdString())));
    }

    static void waitForPictures() {
        QTest::qWaitFor([] { return di<NetworkImageLoader>()->pendingCount() == 0; }, 5000);
    }

    FakeBackend backend;
};

} // namespace

TEST_F(RestingScreenTest, IdentityCardsAreNotRepaintedWhileNothingChanges) {
    const QString served = backend.baseUrl() + QStringLiteral("/avatar.png");
    const QString missing = backend.baseUrl() + QStringLiteral("/missing.png");
    const struct {
        const char* name;
        QString order;
        bool known;
    } cases[] = {
        {"client without a photo", R"("client": {"name": "Анна"}, "loyalty": {"bonusEarnEnabled": true})",
         true},
        {"client with a photo",
         QStringLiteral(R"("client": {"name": "Анна", "imageUrl": "%1"},
                          "loyalty": {"clientGreetingMessage": "Рады вас видеть"})")
             .arg(served),
         true},
        {"client whose photo fails",
         QStringLiteral(R"("client": {"name": "Анна", "imageUrl": "%1"})").arg(missing), true},
        {"anonymous guest with a code",
         R"("loyalty": {"anonymousGreetingText": "Копите баллы", "anonymousQrData": "https://example.test/j"})",
         false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        setContext(QStringLiteral(R"({"orderOpened": true, "order": {%1}})").arg(item.order));
        QWidget window;
        window.resize(700, 400);
        QWidget* card = item.known ? static_cast<QWidget*>(new WidgetClient(&window))
                                   : static_cast<QWidget*>(new WidgetAnonym(&window));
        card->setGeometry(20, 20, 600, card->heightForWidth(600));
        RestWatch watch(&window);
        window.show();
        waitForPictures();
        watch.settle();
        EXPECT_EQ(watch.paintsOver(250), "") << "painted at rest";

        // The watch does see the card's paints.
        card->update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return watch.sawPaint(); }, 2000));
    }
}

// Without painting its children from its paint, the card still brings them in line when the home
// screen asks it to repaint after a change of the context: a new photo, a column that goes.
TEST_F(RestingScreenTest, CardChildrenFollowTheContextAfterTheCardRepaints) {
    const QString served = backend.baseUrl() + QStringLiteral("/avatar.png");
    QWidget window;
    window.resize(700, 400);
    setContext(
        R"({"orderOpened": true, "order": {"client": {"name": "Анна"}, "loyalty": {"bonusEarnEnabled": true}}})");
    auto* card = new WidgetClient(&window);
    card->setGeometry(20, 20, 600, card->heightForWidth(600));
    window.show();
    // The card's own dividers: the points column's is the only one without a greeting.
    QWidget* divider = nullptr;
    for (QObject* child : card->children())
        if (auto* view = dynamic_cast<WidgetAppDivider*>(child); view && view->isVisible())
            divider = view;
    ASSERT_NE(divider, nullptr);
    ASSERT_TRUE(divider->isVisible());
    EXPECT_TRUE(card->profileImage()->isPlaceholderShown());

    // Same card height: no resize tells the card, only the repaint the screen asks for.
    setContext(
        QStringLiteral(R"({"orderOpened": true, "order": {"client": {"name": "Анна", "imageUrl": "%1"}}})")
            .arg(served));
    card->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->profileImage()->isImageShown(); }, 5000));
    EXPECT_EQ(card->profileImage()->imageUrl(), served);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !divider->isVisible(); }, 2000)) << "the points column is gone";
}

// Every example context in every preset, as the display shows it at 1920 x 1080 with its pictures
// served on 127.0.0.1: once settled, nothing is repainted and no timer fires, but for the turning
// indicator of the payment card.
TEST_F(RestingScreenTest, ExampleContextsRestInEveryPreset) {
    test::await(ZorvanSetup::start());
    const QFileInfoList files = QDir(examplesDir()).entryInfoList({"*.json"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const char* preset : {"basic", "classic", "modern"}) {
        for (const QFileInfo& info : files) {
            SCOPED_TRACE((QString::fromLatin1(preset) + ", " + info.fileName()).toStdString());
            QFile file(info.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            nlohmann::ordered_json json = JsonExact::parse(file.readAll().toStdString());
            localise(json, backend.baseUrl());
            di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
            di<ServiceAppContext>()->setContext(AppContext::fromJson(json));

            RootView root;
            root.resize(1920, 1080);
            RestWatch watch(&root);
            root.show();
            waitForPictures();
            watch.settle();
            EXPECT_EQ(watch.paintsOver(150), "") << "painted at rest";
            EXPECT_EQ(watch.timers(), "") << "timers at rest";
        }
    }
}
