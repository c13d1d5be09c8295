#pragma once

#include "app/services/service_display_scale.h"
#include "app/services/terminals_fixture.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_alert.h"
#include "ui/dialogs/widget_general_dialog.h"
#include "views/service/dialog_connect.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <vector>

// The terminal session against the fake backend with the navigator over a shown window, so the
// service dialogs open, talk to the backend and hand over to each other as in the application.
class ServiceDialogsFixture : public TerminalsFixture {
protected:
    static constexpr const char* code = "4821";

    void SetUp() override {
        TerminalsFixture::SetUp();
        if (HasFatalFailure())
            return;
        navigator = std::make_shared<ToolsNavigator>();
        ServiceRegistry::instance().registerSingleton<ToolsNavigator>(navigator);
        window = std::make_unique<QWidget>();
        resize(QSize(1024, 768));
        navigator->setRoot(window.get());
        window->show();
    }

    void TearDown() override {
        // Closing every route lets the dialogs' pending steps finish before the services go.
        if (navigator)
            navigator->clearBackStack();
        settle();
        running.clear();
        window.reset();
        settle();
        TerminalsFixture::TearDown();
    }

    void resize(QSize size) {
        window->resize(size);
        di<ServiceDisplayScale>()->init(QSizeF(size), 1.0);
    }

    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Starts a step that waits on dialogs; its failure, if any, is kept.
    void start(QCoro::Task<> task) {
        auto failure = std::make_shared<std::exception_ptr>();
        auto done = std::make_shared<bool>(false);
        failures.push_back(failure);
        finished.push_back(done);
        running.push_back([](QCoro::Task<> task, std::shared_ptr<std::exception_ptr> failure,
                             std::shared_ptr<bool> done) -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                *failure = std::current_exception();
            }
            *done = true;
        }(std::move(task), failure, done));
    }
    QCoro::Task<> opened(QCoro::Task<QVariant> task, std::shared_ptr<std::optional<QVariant>> result) {
        *result = co_await std::move(task);
    }

    // Opens the connect dialog over the window; its result lands in `connectResult`.
    DialogConnect* openConnect(bool isCancelable) {
        start(opened(DialogConnect::open(window.get(), isCancelable), connectResult));
        return connectDialog();
    }

    WidgetGeneralDialog* topDialog() const { return dynamic_cast<WidgetGeneralDialog*>(navigator->top()); }
    QString topName() const { return navigator->top() ? navigator->top()->name() : QString(); }
    WidgetAlert* topAlert() const {
        auto* dialog = topDialog();
        return dialog ? dynamic_cast<WidgetAlert*>(dialog->content()) : nullptr;
    }
    DialogConnect* connectDialog() const {
        auto* dialog = topDialog();
        return dialog ? dynamic_cast<DialogConnect*>(dialog->content()) : nullptr;
    }
    // The texts of the labels a view shows, top to bottom.
    static QStringList labels(QWidget* view) {
        QStringList texts;
        for (auto* label : view->findChildren<QLabel*>())
            if (!label->text().isEmpty() && !label->isHidden())
                texts << label->text();
        return texts;
    }

    static void pressEscape(QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    static void tapBeside(QWidget* dialog) { QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2)); }

    qsizetype payloadRequests() const { return backend.requestsTo("GET", "/api/v1/payload/").size(); }
    qsizetype tokenRequests() const { return backend.requestsTo("POST", "/token").size(); }

    std::shared_ptr<ToolsNavigator> navigator;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<std::optional<QVariant>> connectResult = std::make_shared<std::optional<QVariant>>();
    std::vector<std::shared_ptr<std::exception_ptr>> failures;
    std::vector<std::shared_ptr<bool>> finished;
    std::vector<QCoro::Task<>> running;
};
