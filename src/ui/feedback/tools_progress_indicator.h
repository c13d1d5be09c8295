#pragma once

#include "support/libs/rest/feedback.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

// One holder of the progress overlay.
struct DialogParams {
    std::function<void()> onCancel;
    bool isCancelable = true;
    QString key;
};

// One progress overlay for any number of holders: shown with the first holder, removed
// `hideDelay` after the last lets go (so a hide followed at once by a show does not blink).
// Escape is the guest's attempt to cancel: it cancels the oldest holder if that one allows it.
class ToolsProgressIndicator : public QObject, public ProgressOverlay {
public:
    using Builder = std::function<QWidget*(QWidget* parent)>;
    static constexpr std::chrono::milliseconds hideDelay{100};

    ToolsProgressIndicator();
    ~ToolsProgressIndicator() override;

    QString show(bool isCancelable = true, std::function<void()> onCancel = {}) override;
    QCoro::Task<> hide(QString key) override;

    // Puts the overlay host over the application's root view (the overlay then lies above every
    // screen and dialog of that view) and returns the root view.
    QWidget* build(QWidget* root);
    // Builds the overlay's content; the default is a spinner on black at 50 %.
    void setBuilder(Builder builder) { builder_ = std::move(builder); }

    void cancelAttempt();

    const std::vector<DialogParams>& entries() const { return entries_; }
    // The overlay currently shown, if any.
    QWidget* route() const { return route_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    std::vector<DialogParams> entries_;
    QPointer<QWidget> host_;
    QPointer<QWidget> route_;
    Builder builder_;
};
