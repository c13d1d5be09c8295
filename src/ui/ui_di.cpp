/*
 * Tells the service registry how to build the UI services. Each registration pairs a type with a
 * factory, so the objects are not made here. Two of the types are interfaces served by a concrete
 * class, and one factory depends on another registration.
 */
#include "ui/ui_di.h"

#include "support/app/service_registry.h"
#include "support/libs/rest/feedback.h"
#include "ui/debug/save_file_dialog_chooser.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/feedback/alert_presenter_dialogs.h"
#include "ui/feedback/tools_flushbar.h"
#include "ui/feedback/tools_progress_indicator.h"
#include "ui/figma/tools_figma.h"

void setupUiDI(std::function<bool()> isLinkOperational) {
    auto& registry = ServiceRegistry::instance();
    registry.registerLazySingleton<ToolsFlushbar>([] { return std::make_shared<ToolsFlushbar>(); });
    registry.registerLazySingleton<ToolsNavigator>([] { return std::make_shared<ToolsNavigator>(); });
    registry.registerLazySingleton<ToolsProgressIndicator>(
        [] { return std::make_shared<ToolsProgressIndicator>(); });
    registry.registerLazySingleton<ProgressOverlay>(
        [] { return std::static_pointer_cast<ProgressOverlay>(di<ToolsProgressIndicator>()); });
    // The lambda is not mutable, so its captured function is const inside: building the presenter
    // can't move it away.
    registry.registerLazySingleton<AlertPresenter>([isLinkOperational = std::move(isLinkOperational)] {
        return std::make_shared<AlertPresenterDialogs>(isLinkOperational);
    });
    // The log viewer's "save all" asks with the platform's save dialog.
    registry.registerLazySingleton<SaveFileChooser>([] { return std::make_shared<SaveFileDialogChooser>(); });
    // Empty token and overlay off until start-up installs the token.
    registry.registerLazySingleton<ToolsFigma>([] { return std::make_shared<ToolsFigma>(); });
}
