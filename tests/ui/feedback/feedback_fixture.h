/*
 * Builds the surroundings for the feedback and control tests: SetUp registers the clock and tools
 * over the application's own services, then makes the window and hands it to the tools as their
 * root. Tests reach the same objects through the registry, so advancing clock ends the sleeps of
 * the code under test.
 */
#pragma once

#include "app/services/service_display_scale.h"
#include "common/app_fixture.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_clock.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/feedback/tools_flushbar.h"
#include "ui/feedback/tools_progress_indicator.h"
#include <QCoreApplication>
#include <QEvent>

#include <QWidget>
#include <memory>

// The application registrations plus a manual clock and the feedback tools over a window of the
// reference size, so tests move time themselves.
class FeedbackFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs deferred deletions and queued calls.
    static void settle();

    std::shared_ptr<ToolsClockManual> clock;
    std::unique_ptr<QWidget> window;
};

inline void FeedbackFixture::SetUp() {
    AppFixture::SetUp();
    auto& registry = ServiceRegistry::instance();
    clock = std::make_shared<ToolsClockManual>();
    registry.registerSingleton<ToolsClock>(clock);
    registry.registerSingleton<ToolsNavigator>(std::make_shared<ToolsNavigator>());
    registry.registerSingleton<ToolsFlushbar>(std::make_shared<ToolsFlushbar>());
    registry.registerSingleton<ToolsProgressIndicator>(std::make_shared<ToolsProgressIndicator>());
    window = std::make_unique<QWidget>();
    window->resize(1024, 768);
    registry.get<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1.0);
    registry.get<ToolsNavigator>()->setRoot(window.get());
    registry.get<ToolsFlushbar>()->setRoot(window.get());
    window->show();
}

inline void FeedbackFixture::TearDown() {
    // The window goes while the services are still registered, and settle() then runs the
    // deletions this leaves behind, before the base class takes its part down.
    window.reset();
    settle();
    AppFixture::TearDown();
}

inline void FeedbackFixture::settle() {
    // Sent explicitly because processEvents() called outside an event loop does not carry out
    // deleteLater().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
