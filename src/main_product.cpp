// The guest display: started by the terminal's plug-in, optionally with a pairing payload as its
// arguments.
#include "configs/config_product.h"
#include "startup/app.h"
#include "support/app/guest_application.h"
#include "support/libs/logger/log.h"
#include "support/tools/tools_heap.h"

#include <QCoroTask>
#include <QTimer>
#include <cstdio>

namespace {
QCoro::Task<> run(std::shared_ptr<Config> config, QStringList arguments) {
    try {
        co_await App::start(std::move(config), std::move(arguments));
    } catch (const std::exception& error) {
        // Without its start the display cannot show anything: leave, so that whoever started it
        // can start it again.
        logE("Start failed", error);
        std::fprintf(stderr, "Start failed: %s\n", error.what());
        QCoreApplication::exit(1);
    }
}
} // namespace

int main(int argc, char** argv) {
    // Before any thread starts: the heap settings hold for every thread.
    ToolsHeap::configure();
    GuestApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst(); // the program itself
    auto config = std::make_shared<ConfigProduct>();
    // Inside the event loop, so that a failed start can end it.
    QTimer::singleShot(0, &app, [config, arguments] { run(config, arguments); });
    return app.exec();
}
