// Frame benchmark of the home screen: applies order contexts one after another and measures, for
// each, the time from handing the context to ServiceAppContext until the window's next frame has
// been painted and flushed. Prints p50/p99/max/mean over the updates and the peak memory.
//
// guest-screen-bench-frame [--updates N] [--positions N] [--size WxH] [--preset basic|classic|modern]
//                          [--warmup N] [--gap-ms N]
// Runs headless with QT_QPA_PLATFORM=offscreen; needs no terminal and no network. The first
// --warmup updates (20) fill the font and layout caches and are not counted. The peak memory
// includes the contexts prepared up front (about 50 KB each at 40 positions).

#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/models/app_context.h"
#include "app/services/service_app_context.h"
#include "common/tool_options.h"
#include "configs/config.h"
#include "startup/app.h"
#include "startup/root_view.h"
#include "support/app/guest_application.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <numeric>
#include <random>
#include <sys/resource.h>
#include <vector>

using nlohmann::ordered_json;

namespace {
constexpr double targetP99Ms = 8.0;

struct Options {
    int updates = 500;
    int positions = 40;
    QSize size{1920, 1080};
    QString preset = QStringLiteral("basic");
    int warmup = 20;
    int gapMs = 0;
};

using tool_options::fail;
using tool_options::parseSize;

std::optional<int> parseCount(const QString& text, int minimum) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum)
        return std::nullopt;
    return value;
}

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// ---- Contexts ---------------------------------------------------------------------------------

const char* const dishes[] = {"Борщ с говядиной и пампушками",
                              "Салат «Цезарь» с курицей",
                              "Оливье с говядиной",
                              "Стейк рибай",
                              "Шашлык из свиной шеи",
                              "Пельмени домашние",
                              "Вареники с картофелем и грибами",
                              "Голубцы в томатном соусе",
                              "Солянка мясная сборная",
                              "Уха по-фински",
                              "Котлета по-киевски",
                              "Бефстроганов с пюре",
                              "Драники со сметаной",
                              "Блины с икрой",
                              "Сырники со сгущёнкой",
                              "Морс клюквенный 0,5 л",
                              "Лимонад «Тархун»",
                              "Чай чёрный с чабрецом",
                              "Медовик домашний",
                              "Чизкейк «Нью-Йорк»",
                              "Хачапури по-аджарски",
                              "Плов с бараниной",
                              "Окрошка на квасе",
                              "Форель на гриле с овощами"};
const char* const halves[] = {"Пицца «Пепперони», половина", "Пицца «Четыре сыра», половина",
                              "Пицца «Маргарита», половина", "Пицца «Деревенская», половина"};
const char* const modifierNames[] = {"Сметана",  "Соус перечный",       "Прожарка медиум", "Сырный борт",
                                     "Без лука", "Двойная порция сыра", "Подать позже",    "Лимон"};

// Money is kept in kopecks and written as the terminal writes it, "420.00".
std::string money(long long kopecks) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", kopecks / 100, kopecks % 100);
    return text;
}

// A product's quantity in halves, so that a compound's 0.5 stays exact.
ordered_json quantity(int halvesCount) {
    if (halvesCount % 2 == 0)
        return halvesCount / 2;
    return halvesCount / 2 + 0.5;
}

ordered_json modifier(int index, int count) {
    const long long price = (index % 3 == 2) ? 0 : 4000 + 1000 * (index % 5);
    return {{"name", modifierNames[index % std::size(modifierNames)]},
            {"quantity", count},
            {"price", money(price)},
            {"cost", money(price * count)}};
}

ordered_json product(const std::string& name, long long priceKopecks, int halvesCount,
                     ordered_json modifiers) {
    return {{"name", name},
            {"quantity", quantity(halvesCount)},
            {"price", money(priceKopecks)},
            {"cost", money(priceKopecks * halvesCount / 2)},
            {"modifiers", std::move(modifiers)}};
}

// One position: every seventh is a compound of two pizza halves with a modifier of its own,
// every fourth carries a modifier on its product.
ordered_json position(int index) {
    if (index % 7 == 3) {
        const long long first = 79000 + 1000 * (index % 4), second = 85000 - 2000 * (index % 3);
        return {{"itemType", 2},
                {"primary", product(halves[index % 4], first, 1, ordered_json::array())},
                {"secondary", product(halves[(index + 1) % 4], second, 1, ordered_json::array())},
                {"modifiers", ordered_json::array({modifier(3, 1)})}};
    }
    ordered_json modifiers = ordered_json::array();
    if (index % 4 == 0)
        modifiers.push_back(modifier(index, 1));
    const long long price = 18000 + 2500 * (index % 29);
    return {{"itemType", 1},
            {"primary",
             product(dishes[index % std::size(dishes)], price, 2 * (1 + index % 3), std::move(modifiers))},
            {"modifiers", ordered_json::array()}};
}

ordered_json baseContext(int positions) {
    ordered_json items = ordered_json::array();
    for (int i = 0; i < positions; ++i)
        items.push_back(position(i));
    // No image addresses: the figures are about painting, never about the network.
    ordered_json loyalty = {
        {"recommendations", ordered_json::array({{{"name", "Медовик домашний"},
                                                  {"tags", {"хит"}},
                                                  {"imageUrl", ""},
                                                  {"price", 320},
                                                  {"weight", 150},
                                                  {"weightType", "г"}},
                                                 {{"name", "Облепиховый чай с имбирём"},
                                                  {"tags", {"согревающее"}},
                                                  {"imageUrl", ""},
                                                  {"price", "350.00"},
                                                  {"weight", 500},
                                                  {"weightType", "мл"}}})},
        {"promotions",
         ordered_json::array(
             {{{"name", "Второй десерт в подарок"}, {"tags", {"десерты", "акция"}}, {"imageUrl", ""}},
              {{"name", "Бизнес-ланч с 12:00 до 16:00 — 490 ₽"},
               {"tags", {"ланч"}},
               {"imageUrl", ""}}})},
        {"anonymousGreetingText", "Копите баллы с каждого заказа!"},
        {"anonymousLoyaltyText", "Отсканируйте QR-код и получите 300 приветственных баллов"},
        {"anonymousQrData", "https://teplyochag.ru/loyalty/join?t=bench&o=1050"},
        {"clientGreetingMessage", ""},
        {"clientPointsTotal", 0},
        {"clientPointsAvailable", 0},
        {"orderPointsSpent", 0},
        {"orderPointsEarned", 0},
        {"promotionsApplied", 0},
        {"bonusEarnEnabled", false},
        {"loyaltyEnabled", true}};
    return {{"terminalId", "bench-terminal"},
            {"greetingText", "Добро пожаловать в «Тёплый очаг»!"},
            {"greetingLogoImage", ""},
            {"roundingRule", "Up"},
            {"greetingPromoImages", ordered_json::array()},
            {"currentIikoScreen", "OrderEditScreen"},
            {"orderOpened", true},
            {"order",
             {{"orderItems", std::move(items)},
              {"id", "9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d"},
              {"number", "1050"},
              {"loyalty", std::move(loyalty)},
              {"discountAmount", money(150000)},
              {"status", "New"}}}};
}

// Sets a product's quantity (in halves) and its cost to match.
void setQuantity(ordered_json& product, int halvesCount) {
    const long long price = std::llround(std::stod(product["price"].get<std::string>()) * 100);
    product["quantity"] = quantity(halvesCount);
    product["cost"] = money(price * halvesCount / 2);
}

// The cashier's next step: every update changes the quantity of one or two positions; some add a
// position (or drop the one added last), add or drop a modifier, change the discount, or start
// the next order number.
void nextStep(ordered_json& context, int step, int positions, std::mt19937& random) {
    auto& order = context["order"];
    auto& items = order["orderItems"];
    auto pick = [&] { return std::uniform_int_distribution<size_t>(0, items.size() - 1)(random); };

    const int changed = 1 + step % 2;
    for (int i = 0; i < changed; ++i) {
        // Halves stay halves (the modifier steps below touch compounds); the first position is
        // never a compound, so a plain one is always found.
        size_t at = pick();
        while (items[at].contains("secondary"))
            at = pick();
        auto& primary = items[at]["primary"];
        const int now = int(std::llround(JsonExact::toDouble(primary["quantity"]) * 2));
        setQuantity(primary, now % 10 + 2); // 1..5 whole units, never the same as before
    }
    if (step % 10 == 4)
        items.push_back(position(positions + step));
    if (step % 10 == 9 && int(items.size()) > positions)
        items.erase(items.end() - 1);
    if (step % 6 == 2) {
        auto& item = items[pick()];
        auto& modifiers = item.contains("secondary") ? item["modifiers"] : item["primary"]["modifiers"];
        if (modifiers.size() >= 3)
            modifiers.clear();
        else
            modifiers.push_back(modifier(step, 1 + step % 2));
    }
    if (step % 5 == 1)
        order["discountAmount"] = money(100000 + 1000 * (step % 97));
    if (step % 50 == 49)
        order["number"] = std::to_string(1051 + step / 50);
}

std::vector<AppContext> buildContexts(int count, int positions) {
    std::mt19937 random(20240611);
    ordered_json context = baseContext(positions);
    std::vector<AppContext> contexts;
    contexts.reserve(count);
    for (int step = 0; step < count; ++step) {
        nextStep(context, step, positions, random);
        // Through the text and the display's decoder, exactly as a received message would go.
        contexts.push_back(AppContext::fromJson(JsonExact::parse(JsonExact::dump(context))));
    }
    return contexts;
}

// ---- Frames -----------------------------------------------------------------------------------

// The root view, telling when the window has handled an update request: the repaint manager posts
// one to the top-level widget and paints and flushes every dirty widget while handling it, so its
// return is the finished frame.
class FrameRoot : public RootView {
public:
    std::function<void()> onUpdateRequestDone;

protected:
    bool event(QEvent* event) override {
        const bool handled = RootView::event(event);
        if (event->type() == QEvent::UpdateRequest && onUpdateRequestDone)
            onUpdateRequestDone();
        return handled;
    }
};

// Notes any paint of a widget of the window, so that an update request that painted nothing (one
// posted before the context changed and already satisfied) does not count as the frame.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window)
        : window_(window) {}
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_)
            painted = true;
        return false;
    }

private:
    QWidget* window_;
};

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * (values.size() - 1) + 0.5));
    return values[index];
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuestApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Time from a new order context to the next painted frame.");
    parser.addHelpOption();
    parser.addOption({"updates", "Timed context updates.", "N", "500"});
    parser.addOption({"positions", "Positions in the order.", "N", "40"});
    parser.addOption({"size", "Window size, such as 1920x1080.", "WxH", "1920x1080"});
    parser.addOption({"preset", "Design preset: basic, classic or modern.", "name", "basic"});
    parser.addOption({"warmup", "Untimed updates before the timed ones.", "N", "20"});
    parser.addOption({"gap-ms", "Event loop time between updates.", "ms", "0"});
    parser.process(app);

    Options options;
    const auto updates = parseCount(parser.value("updates"), 1);
    const auto positions = parseCount(parser.value("positions"), 1);
    const auto warmup = parseCount(parser.value("warmup"), 0);
    const auto gapMs = parseCount(parser.value("gap-ms"), 0);
    const auto size = parseSize(parser.value("size"));
    if (!updates || !positions || !warmup || !gapMs)
        return fail("--updates and --positions must be positive, --warmup and --gap-ms not negative");
    if (!size)
        return fail("--size must look like 1920x1080");
    options.updates = *updates;
    options.positions = *positions;
    options.warmup = *warmup;
    options.gapMs = *gapMs;
    options.size = *size;
    options.preset = parser.value("preset");
    if (!QStringList{"basic", "classic", "modern"}.contains(options.preset))
        return fail("--preset must be basic, classic or modern");

    // Everything is decoded before the clock runs: the figures are the screen's work alone.
    std::vector<AppContext> contexts = buildContexts(options.warmup + options.updates, options.positions);
    AppContext first =
        AppContext::fromJson(JsonExact::parse(JsonExact::dump(baseContext(options.positions))));

    // Storage in a folder of its own, away from a real display's pairing.
    QTemporaryDir dataDir;
    qputenv("GUEST_SCREEN_DATA_DIR", dataDir.path().toUtf8());
    QCoro::waitFor(App::init(std::make_shared<Config>()));
    auto design = di<ServiceZorvanDesign>();
    design->setDesignConfigType(options.preset);
    const DesignPreset wanted = options.preset == "classic"  ? DesignPreset::classic
                                : options.preset == "modern" ? DesignPreset::modern
                                                             : DesignPreset::basic;
    if (design->activePreset() != wanted)
        return fail("The design did not switch to the preset " + options.preset, 1);
    auto service = di<ServiceAppContext>();
    service->setContext(std::move(first));

    FrameRoot root;
    PaintWatch paints(&root);
    app.installEventFilter(&paints);
    QElapsedTimer clock;
    bool frameDone = false;
    qint64 frameNs = 0;
    root.onUpdateRequestDone = [&] {
        if (!paints.painted || frameDone)
            return;
        frameNs = clock.nsecsElapsed();
        frameDone = true;
    };
    // Spins the event loop (no waiting: a sleep would add its own latency) until a frame that
    // painted something has been flushed.
    auto awaitFrame = [&]() -> bool {
        QElapsedTimer guard;
        guard.start();
        while (!frameDone) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (guard.elapsed() > 10000)
                return false;
        }
        return true;
    };

    // The first frame comes from the window's exposure, which paints without an update request
    // to the widget; it is awaited by its paint. Then the loop runs a while longer, so that the
    // start-up's leftover requests and timers are out of the way before anything is measured.
    root.resize(options.size);
    root.show();
    QElapsedTimer settle;
    settle.start();
    while (!paints.painted && settle.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!paints.painted)
        return fail("The window painted no first frame within 10 s", 1);
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (root.size() != options.size)
        return fail(QStringLiteral("The window is %1x%2, not the size asked for")
                        .arg(root.width())
                        .arg(root.height()),
                    1);

    // Between updates the event loop only runs for --gap-ms (none by default): the totals' count
    // animations are not waited out but keep running across updates, as when the cashier works
    // faster than a count lasts, and a tick that lands in a frame is part of that frame's cost.
    std::vector<double> framesMs;
    framesMs.reserve(options.updates);
    for (int i = 0; i < int(contexts.size()); ++i) {
        if (options.gapMs > 0) {
            QElapsedTimer gap;
            gap.start();
            while (gap.elapsed() < options.gapMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        paints.painted = false;
        frameDone = false;
        clock.start();
        service->setContext(std::move(contexts[i]));
        if (!awaitFrame())
            return fail(QStringLiteral("No frame followed update %1 within 10 s").arg(i), 1);
        if (i >= options.warmup)
            framesMs.push_back(frameNs / 1e6);
    }
    app.removeEventFilter(&paints);

    const double p99 = percentile(framesMs, 0.99);
    const double mean = std::accumulate(framesMs.begin(), framesMs.end(), 0.0) / framesMs.size();
    std::printf("frame-after-context updates=%d positions=%d size=%dx%d preset=%s\n", options.updates,
                options.positions, options.size.width(), options.size.height(),
                options.preset.toUtf8().constData());
    std::printf("p50-ms %.2f\n", percentile(framesMs, 0.5));
    std::printf("p99-ms %.2f\n", p99);
    std::printf("max-ms %.2f\n", *std::max_element(framesMs.begin(), framesMs.end()));
    std::printf("mean-ms %.2f\n", mean);
    std::printf("target p99 < %.0f ms: %s\n", targetP99Ms, p99 < targetP99Ms ? "met" : "missed");
    std::printf("peak-rss-kb %ld\n", peakResidentKb());
    return 0;
}
