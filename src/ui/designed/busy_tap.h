#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

// The busy rule of the designed buttons: an action runs only when no earlier one of the same
// button is still running; taps in between are dropped.
class BusyTap {
public:
    using Action = std::function<QCoro::Task<>()>;

    bool isBusy() const { return *busy_; }
    // A failing action is passed on to the caller once the mark is cleared.
    QCoro::Task<> run(Action action);

private:
    // Shared with the running action so that a button closed mid-action is never written to.
    std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};
