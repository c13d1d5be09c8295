#pragma once

#include <QVariant>
#include <QWidget>
#include <coroutine>
#include <memory>
#include <optional>

// One page or dialog on the navigator: a view laid over the whole window. It reports the value it
// closed with exactly once (an invalid value when it closed without a result or was destroyed).
class NavigatorRoute : public QWidget {
    Q_OBJECT
public:
    NavigatorRoute(QString name, QWidget* host);
    ~NavigatorRoute() override;

    QString name() const { return name_; }
    bool isClosed() const { return closed_; }
    void close(QVariant result = {});

    // Awaits the value the route closes with; resumes at once, inside close().
    class Closing {
    public:
        struct State {
            std::optional<QVariant> result;
            std::coroutine_handle<> waiter;
        };
        explicit Closing(std::shared_ptr<State> state)
            : state_(std::move(state)) {}
        bool await_ready() const noexcept { return state_->result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { state_->waiter = waiter; }
        QVariant await_resume() const { return *state_->result; }

    private:
        std::shared_ptr<State> state_;
    };
    Closing closing() const { return Closing(state_); }

signals:
    void closed(QVariant result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString name_;
    bool closed_ = false;
    std::shared_ptr<Closing::State> state_ = std::make_shared<Closing::State>();

    void finish(QVariant result);
};
