/*
 * Gives each test a fresh process-wide registry, a data folder of its own and a started support
 * library, and searches the cached log lines for it. The order in SetUp matters: the data folder's
 * variable and the registrations are in place before AppSupport::init runs, and both coroutines
 * are awaited, so a test body starts with them finished.
 */
#include "common/support_fixture.h"

#include "support/app/app_support.h"
#include "support/app/service_registry.h"
#include "support/app/support_di.h"
#include "support/libs/logger/limited_console_output.h"
#include "support/tools/asset_bundle.h"

#include <QCoroTask>

void SupportFixture::SetUp() {
    ServiceRegistry::instance().reset();
    // A start-up in an earlier test set the banner colours of the whole process.
    AppSupport::color_flushbar_message = AppSupport::defaultColorFlushbarMessage;
    AppSupport::color_flushbar_error = AppSupport::defaultColorFlushbarError;
    AssetBundle::setRootDir(QStringLiteral(GUEST_SCREEN_SOURCE_DIR));
    qputenv("GUEST_SCREEN_DATA_DIR", dataDir.path().toUtf8());
    registerAll();
    QCoro::waitFor(AppSupport::init());
}

void SupportFixture::registerAll() {
    QCoro::waitFor(setupSupportDI());
}

void SupportFixture::TearDown() {
    ServiceRegistry::instance().reset();
    qunsetenv("GUEST_SCREEN_DATA_DIR");
}

QStringList SupportFixture::logLines() const {
    QStringList lines;
    auto& registry = ServiceRegistry::instance();
    // With no such logger registered, as after a reset, the answer is an empty list and logged
    // finds nothing.
    if (!registry.isRegistered<LimitedConsoleOutput>())
        return lines;
    for (const auto& event : registry.get<LimitedConsoleOutput>()->getCash())
        lines << event.lines.join(QString());
    return lines;
}

bool SupportFixture::logged(const QString& text) const {
    for (const QString& line : logLines())
        if (line.contains(text))
            return true;
    return false;
}
