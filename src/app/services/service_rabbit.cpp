#include "app/services/service_rabbit.h"

#include <stdexcept>

// Interim: the intake is being built.
struct ServiceRabbit::State {};

ServiceRabbit::ServiceRabbit()
    : state_(std::make_unique<State>()) {}
ServiceRabbit::~ServiceRabbit() = default;

QCoro::Task<> ServiceRabbit::startListen(RabbitMQConfig) {
    throw std::logic_error("ServiceRabbit::startListen is not available yet");
    co_return;
}
QCoro::Task<> ServiceRabbit::stopListen() {
    co_return;
}
void ServiceRabbit::prepareForFullReconnect() {}
QCoro::Task<> ServiceRabbit::recoverConnection() {
    co_return;
}
bool ServiceRabbit::isConnected() const {
    return false;
}
QCoro::Task<> ServiceRabbit::onDispose() {
    co_return;
}
