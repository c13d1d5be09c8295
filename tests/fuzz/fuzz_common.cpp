/*
 * Sets up the process-wide state the fuzz targets share. Function-local statics build it on the
 * first call, and later inputs in the same process reuse it.
 */
#include "fuzz_common.h"

#include "app/libs/zorvan_core/zorvan_setup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace FuzzCommon {

namespace {
// Qt keeps a reference to argc and the argv pointer, so they must live as long as the application.
int argc = 1;
char programName[] = "guest-screen-fuzz";
char* argv[] = {programName, nullptr};
} // namespace

void ensureGuiApplication() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Qt chooses its platform plug-in while the application is constructed, so this must come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

void ensureCoreApplication() {
    if (QCoreApplication::instance())
        return;
    static QCoreApplication app(argc, argv);
}

void ensureBrandServices() {
    static const bool registered = [] {
        ZorvanSetup::registerServices();
        return true;
    }();
    (void)registered;
}

QString scratchDir() {
    static QTemporaryDir dir;
    return dir.path();
}

} // namespace FuzzCommon
