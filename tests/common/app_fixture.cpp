#include "common/app_fixture.h"

#include "startup/app.h"
#include "startup/di.h"
#include "ui/debug/debug_overlay_host.h"
#include "views/home/screen_home.h"

#include <QCoroTask>

void AppFixture::registerAll() {
    QCoro::waitFor(setupDI());
}

void AppFixture::TearDown() {
    // A window left by a start would run its bootstrap in the next test of this process.
    ScreenHome::setBootstrapEnabled(false);
    App::disposeWindow();
    // A start installs the debug overlay of the dialogs; it must not outlive this registry.
    DebugOverlayHost::install({});
    SupportFixture::TearDown();
}
