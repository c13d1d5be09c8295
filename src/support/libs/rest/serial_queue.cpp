/*
 * Each caller leaves its own gate as the new tail, then waits for the gate it found there.
 */
#include "support/libs/rest/serial_queue.h"

#include <QCoroSignal>

QCoro::Task<std::shared_ptr<SerialQueue::Turn>> SerialQueue::enter() {
    auto previous = tail_;
    auto mine = std::make_shared<SerialTurnGate>();
    // Replaced before the wait, so a caller arriving meanwhile queues behind this one.
    tail_ = mine;
    if (previous && !previous->isOpen())
        co_await qCoro(previous.get(), &SerialTurnGate::opened);
    co_return std::make_shared<Turn>(mine);
}
