#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>

// Opens once its holder is done; later holders wait for it.
class SerialTurnGate : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return open_; }
    void open() {
        if (open_)
            return;
        open_ = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    bool open_ = false;
};

// Lets asynchronous steps run one after another, in the order they asked, on the one event loop.
class SerialQueue {
public:
    // The turn ends when the returned object is dropped, even when its holder fails.
    class Turn {
    public:
        explicit Turn(std::shared_ptr<SerialTurnGate> gate)
            : gate_(std::move(gate)) {}
        ~Turn() {
            if (gate_)
                gate_->open();
        }
        Turn(Turn&& other) noexcept = default;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        std::shared_ptr<SerialTurnGate> gate_;
    };

    // Waits until every earlier holder's turn has ended.
    QCoro::Task<std::shared_ptr<Turn>> enter();

private:
    std::shared_ptr<SerialTurnGate> tail_;
};
