#include "common/app_fixture.h"

#include "app/app.h"
#include "app/di.h"
#include "support/app/app_support.h"
#include "support/app/service_registry.h"
#include "support/debug/debug_overlay_host.h"
#include "support/libs/logger/limited_console_output.h"
#include "support/tools/asset_bundle.h"
#include "views/home/screen_home.h"

#include <QCoroTask>

void AppFixture::SetUp() {
    ServiceRegistry::instance().reset();
    AssetBundle::setRootDir(QStringLiteral(GUEST_SCREEN_SOURCE_DIR));
    qputenv("GUEST_SCREEN_DATA_DIR", dataDir.path().toUtf8());
    QCoro::waitFor(setupDI());
    QCoro::waitFor(AppSupport::init());
}

void AppFixture::TearDown() {
    // A window left by a start would run its bootstrap in the next test of this process.
    ScreenHome::setBootstrapEnabled(false);
    App::disposeWindow();
    // A start installs the debug overlay of the dialogs; it must not outlive this registry.
    DebugOverlayHost::install({});
    ServiceRegistry::instance().reset();
    qunsetenv("GUEST_SCREEN_DATA_DIR");
}

QStringList AppFixture::logLines() const {
    QStringList lines;
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<LimitedConsoleOutput>())
        return lines;
    for (const auto& event : registry.get<LimitedConsoleOutput>()->getCash())
        lines << event.lines.join(QString());
    return lines;
}

bool AppFixture::logged(const QString& text) const {
    for (const QString& line : logLines())
        if (line.contains(text))
            return true;
    return false;
}
