#include "startup/app.h"
#include "support/tools/json_exact.h"
#include "views/dialogs/install_home_dialogs.h"

#include "app/libs/zorvan_core/services/service_zorvan_debug.h"
#include "app/libs/zorvan_core/zorvan_setup.h"
#include "app/services/service_app_context.h"
#include "app/services/service_auth.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_device.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "configs/config.h"
#include "startup/di.h"
#include "startup/guest_window_placement.h"
#include "startup/root_view.h"
#include "support/app/app_support.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/error_reporter.h"
#include "support/libs/logger/log.h"
#include "support/libs/logger/qt_message_handler.h"
#include "support/tools/tools_device.h"
#include "ui/debug/debug_overlay_host.h"
#include "ui/designed/widget_app_progress_overlay.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/feedback/tools_flushbar.h"
#include "ui/feedback/tools_progress_indicator.h"
#include "ui/figma/tools_figma.h"
#include "ui/figma/widget_tools_figma.h"
#include "views/debug/zorvan_debug_overlay.h"
#include "views/home/screen_home.h"

namespace {
// The window lives until the process ends: there is no shutdown path, and destroying widgets after
// the application object is gone would crash on exit.
QWidget* shownWindow = nullptr;
} // namespace

QWidget* App::window() {
    return shownWindow;
}

void App::disposeWindow() {
    delete shownWindow;
    shownWindow = nullptr;
}

QCoro::Task<> App::start(std::shared_ptr<Config> config, QStringList arguments) {
    AppSupport::color_flushbar_message = QColor(143, 192, 86);
    co_await init(config);

    const std::optional<PayloadData> startPayload = tryParsePayloadData(arguments);
    di<ServicePayloads>()->setStartPayload(startPayload);
    if (startPayload)
        di<ServicePayloads>()->setData(RootPayload{1, *startPayload});

    // The product pairs and connects after the first frame; the preview never does.
    ScreenHome::setBootstrapEnabled(true);
    ErrorReporterOptions options;
    options.dsn = config->errorReportingDsn();
    const QString screenSetting = config->screen();
    di<ErrorReporter>()->init(options, [screenSetting] {
        delete shownWindow; // a second start (tests) replaces the first window
        shownWindow = instanceApp().release();
        QWidget* window = shownWindow;
        // A frameless window the size of its screen fills it even where no window manager honours
        // full-screen requests.
        window->setWindowFlag(Qt::FramelessWindowHint);
        // Dialogs, toasts and the progress overlay lie over the root view.
        di<ToolsNavigator>()->setRoot(window);
        di<ToolsFlushbar>()->setRoot(window);
        di<ToolsProgressIndicator>()->build(window);
        // On the guest's screen, following it when screens come and go; owned by the window.
        (new GuestWindowPlacement(window, screenSetting))->place();
    });
}

QCoro::Task<> App::init(std::shared_ptr<Config> config) {
    auto& registry = ServiceRegistry::instance();
    registry.registerSingleton<Config>(config);
    co_await setupDI();
    logConfigProblems(*config);

    // Unhandled errors: GuestApplication::notify and fireAndForget catch them from here on.
    installQtMessageHandler();
    auto device = di<ToolsDevice>();
    device->lockScreenLandscape();
    device->setStatusBarDark();

    co_await AppSupport::init();
    di<ToolsProgressIndicator>()->setBuilder(
        [](QWidget* parent) { return new WidgetAppProgressOverlay(parent); });
    // Fonts, translations, the brand build configuration and its assets.
    co_await ZorvanSetup::start();
    di<ToolsFigma>()->init(config->figmaToken(), config->figmaApiUrl());

    di<ServiceAuth>()->init();
    di<ServiceDevice>()->init();
    co_await di<ServiceDevice>()->getDeviceName();
    di<ServicePayloads>()->init();
    di<ServiceTerminals>()->init();
    di<ServiceAppContext>();
    di<ServiceConnectionHealth>()->init();
    // Debug mode is stored on; the start-up lock kept it off until here. The home screen turns it
    // off again when it starts.
    const auto debug = di<ServiceZorvanDebug>();
    debug->setDebugEnabled(true);
    debug->setStartupLock(false);
    DebugOverlayHost::install(&ZorvanDebugOverlay::overlay);
    installHomeDialogs();
}

void App::logConfigProblems(const Config& config) {
    for (const QString& problem : config.problems())
        logW(problem);
}

std::optional<PayloadData> App::tryParsePayloadData(const QStringList& arguments) {
    logI("tryParsePayloadData in args [" + arguments.join(", ") + "]");
    if (arguments.isEmpty()) {
        logI("Args is empty skip");
        return std::nullopt;
    }
    try {
        const auto json = JsonExact::parsePlain(arguments.join(' ').toStdString());
        if (!json.is_object())
            throw std::invalid_argument("the arguments are JSON, but not a JSON object");
        const QString text = QString::fromStdString(json.dump());
        logI("step1 json " + text);
        PayloadData payload = PayloadData::fromJson(json);
        logI("step2 payload " + text);
        return payload;
    } catch (const std::exception& error) {
        logE("Error parse args", error);
        return std::nullopt;
    }
}

std::unique_ptr<QWidget> App::instanceApp() {
    // The design overlay tool wraps the whole application view.
    return std::make_unique<WidgetToolsFigma>(new RootView);
}
