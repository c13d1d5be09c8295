// guest-screen-preview: shows the home screen for a context file in a window, or renders it
// headless to a PNG; prints a decoded context. Needs no terminal, no network and leaves the
// display's own stored state alone.
#include "app/libs/zorvan_core/models/build_config.h"
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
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
#include "support/tools/network_image_loader.h"
#include "views/home/screen_home.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {
// Values taken from the command line. An empty path means the option was not given, while preset
// and theme are optional so that "not forced" stays distinct from a value and main leaves the
// configured design alone.
struct Options {
    QString contextPath;
    QSize size{1920, 1080};
    QString screenshotPath;
    bool printContext = false;
    QString buildConfigPath;
    bool printDesign = false;
    bool measure = false;
    std::optional<QString> preset;
    std::optional<QString> theme;
};

using tool_options::fail;
using tool_options::parseSize;

// Decodes the context file; the error text says what is wrong with it.
std::variant<AppContext, QString> readContext(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read context file [%1]: %2").arg(path, file.errorString());
    // Both the parse and the decoding can throw; either way the exception text ends up in the
    // returned message, so the caller handles one kind of failure.
    try {
        const auto json = JsonExact::parse(file.readAll().toStdString());
        // Valid JSON such as [] or 5 gets its own message here, before the decoder sees it.
        if (!json.is_object())
            return QStringLiteral("Context file [%1] does not hold a JSON object").arg(path);
        return AppContext::fromJson(json);
    } catch (const std::exception& error) {
        return QStringLiteral("Context file [%1] does not decode: %2")
            .arg(path, QString::fromUtf8(error.what()));
    }
}

// Checks a brand document before the display reads it, so that a broken one is reported here
// instead of silently replaced by the built-in fallback.
std::optional<QString> checkBuildConfig(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read build configuration [%1]: %2").arg(path, file.errorString());
    try {
        const auto json = nlohmann::ordered_json::parse(file.readAll().toStdString());
        if (!json.is_object())
            return QStringLiteral("Build configuration [%1] does not hold a JSON object").arg(path);
        // The decoded value is dropped on purpose: only whether decoding throws matters here.
        BuildConfig::fromJson(json);
    } catch (const std::exception& error) {
        return QStringLiteral("Build configuration [%1] does not decode: %2")
            .arg(path, QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

// Peak resident memory of this process so far, in kilobytes. Windows counts bytes, hence the
// division: 209715200 bytes gives 204800. Linux already reports kilobytes in ru_maxrss.
long peakResidentKb() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return long(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}
} // namespace

int main(int argc, char** argv) {
    GuestApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Preview of the guest display's home screen for a context file.");
    parser.addHelpOption();
    parser.addOption({"context", "Context JSON file to show.", "file"});
    parser.addOption({"size", "Window size, such as 1920x1080.", "WxH", "1920x1080"});
    parser.addOption({"screenshot", "Render headless to this PNG file and exit.", "png"});
    parser.addOption({"print-context", "Print the decoded context as the display encodes it and exit."});
    parser.addOption({"measure", "Print the time of the first painted frame and the peak memory."});
    parser.addOption(
        {"build-config", "Brand build configuration to use instead of the packaged one.", "json"});
    parser.addOption({"print-design", "Print the resolved design configuration as JSON and exit."});
    parser.addOption({"preset", "Design preset to force: basic, classic or modern.", "name"});
    parser.addOption({"theme", "Colour theme to force: light or dark.", "name"});
    parser.process(app);

    Options options;
    options.contextPath = parser.value("context");
    options.screenshotPath = parser.value("screenshot");
    options.printContext = parser.isSet("print-context");
    options.measure = parser.isSet("measure");
    options.buildConfigPath = parser.value("build-config");
    options.printDesign = parser.isSet("print-design");
    // The default "1920x1080" passes through the same parser as a typed size, so an empty result
    // can only come from the user's input.
    const auto size = parseSize(parser.value("size"));
    if (!size)
        return fail("--size must look like 1920x1080");
    options.size = *size;
    if (parser.isSet("preset")) {
        options.preset = parser.value("preset");
        // Refused before any service starts: "--preset retro" ends here with a message. The match
        // is exact, so "Classic" is refused too.
        if (!QStringList{"basic", "classic", "modern"}.contains(*options.preset))
            return fail("--preset must be basic, classic or modern, not \"" + *options.preset + "\"");
    }
    if (parser.isSet("theme")) {
        options.theme = parser.value("theme");
        if (!QStringList{"light", "dark"}.contains(*options.theme))
            return fail("--theme must be light or dark, not \"" + *options.theme + "\"");
    }

    // Stays empty without --context, and the home screen then starts with no context set. Asking
    // for --print-context without a file is refused below, which is what lets the print step
    // dereference this without a check.
    std::optional<AppContext> context;
    if (!options.contextPath.isEmpty()) {
        auto decoded = readContext(options.contextPath);
        // get_if gives null when the variant holds a decoded context, so this branch runs only for
        // the error text.
        if (auto* error = std::get_if<QString>(&decoded))
            return fail(*error);
        context = std::get<AppContext>(std::move(decoded));
    } else if (options.printContext) {
        return fail("--print-context needs --context FILE");
    }
    // Leaves before App::init, so printing a context needs neither storage nor services.
    if (options.printContext) {
        std::printf("%s\n", JsonExact::dump(context->toJson(), 2).c_str());
        return 0;
    }

    // The preview keeps its storage in a folder of its own, away from a real display's pairing.
    QTemporaryDir dataDir;
    // Must come before App::init, so that start-up code already sees the folder. dataDir deletes
    // the folder when main returns, so it has to stay in this scope for the whole run.
    qputenv("GUEST_SCREEN_DATA_DIR", dataDir.path().toUtf8());
    if (!options.buildConfigPath.isEmpty()) {
        if (const auto error = checkBuildConfig(options.buildConfigPath))
            return fail(*error);
        // Also set ahead of App::init, and only once the document has passed the check.
        ServiceZorvanBuildConfig::documentFile = options.buildConfigPath;
    }
    // Runs an event loop until the start-up coroutine finishes. The di<>() lookups below belong
    // after it.
    QCoro::waitFor(App::init(std::make_shared<Config>()));
    // Forced the way the debug screen forces them, over whatever the brand configuration says.
    if (options.preset)
        di<ServiceZorvanDesign>()->setDesignConfigType(options.preset);
    if (options.theme)
        di<ServiceZorvanDesign>()->setDesignConfigColor(options.theme);
    // Printed after the overrides, so a forced preset or theme shows up in the output.
    if (options.printDesign) {
        std::printf("%s\n", di<ServiceZorvanDesign>()->designConfig().toJson().dump(2).c_str());
        return 0;
    }
    // Handed over before RootView is built, so the view is created with the context already in
    // place.
    if (context)
        di<ServiceAppContext>()->setContext(*context);

    RootView root;
    root.resize(options.size);
    // Installed before show() so the first frame cannot be missed. It captures options by
    // reference, which holds because options lives in main until app.exec() returns.
    ScreenHome::setFirstFrameHook([&options] {
        if (options.measure) {
            std::printf("first-frame-epoch-ms %lld\npeak-rss-kb %ld\n",
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()), peakResidentKb());
            // Stdout into a pipe is buffered and the window may stay open for long; without the
            // flush a reading script would wait for these lines.
            std::fflush(stdout);
        }
    });

    if (!options.screenshotPath.isEmpty()) {
        // Lets show() run the usual layout and show events without putting a window on the screen.
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.show();
        // Skipped when measuring, since waiting for the network would be counted in the frame
        // time.
        if (!options.measure) {
            // Pictures (idle slides) arrive from the network: give them a moment to come in.
            QElapsedTimer waited;
            waited.start();
            // Handles the events queued by show() first, so that image loads they start are
            // counted before the loop tests for pending ones.
            QCoreApplication::processEvents();
            // Ends when nothing is pending or after about 5 seconds, whichever comes first. On
            // timeout the picture is taken with whatever has arrived. The 50 limits one pass to 50
            // ms, so the clock is checked regularly.
            while (di<NetworkImageLoader>()->pendingCount() > 0 && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // One more pass for updates queued by the last images to arrive.
            QCoreApplication::processEvents();
        }
        // grab() paints the widget tree into a pixmap, so the time printed next includes that
        // painting.
        const QImage image = root.grab().toImage();
        if (options.measure)
            std::printf("first-frame-epoch-ms %lld\n",
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        // The image format follows from the file name's suffix. An unknown suffix or an unwritable
        // path makes save() return false.
        if (!image.save(options.screenshotPath))
            return fail("Cannot write " + options.screenshotPath, 1);
        // Read after saving, so the peak also covers the grabbed image and its encoding.
        if (options.measure)
            std::printf("peak-rss-kb %ld\n", peakResidentKb());
        return 0;
    }
    root.show();
    return app.exec();
}
