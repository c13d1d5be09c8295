#include "app/services/service_terminals.h"

#include "support/app/service_registry.h"
#include "support/tools/tools_storage.h"

#include <QUuid>
#include <stdexcept>

// Interim: only the terminal identifier works; the session itself is being built.
struct ServiceTerminals::State {};

ServiceTerminals::ServiceTerminals()
    : state_(std::make_unique<State>()) {}
ServiceTerminals::~ServiceTerminals() = default;

void ServiceTerminals::init() {
    auto storage = di<ToolsStorage>();
    terminalId_ = storage->getString(keyTerminalId);
    if (terminalId_.isEmpty()) {
        terminalId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        storage->putString(keyTerminalId, terminalId_);
    }
}

void ServiceTerminals::setData(const std::optional<ConnectResponse>& data) {
    connectData_ = data;
}

QCoro::Task<ConnectResponse> ServiceTerminals::sendConnect(bool, bool) {
    throw std::logic_error("ServiceTerminals::sendConnect is not available yet");
    co_return ConnectResponse{};
}

QCoro::Task<std::optional<TaskResponse>> ServiceTerminals::sendSubscribe(bool, bool, QString, bool) {
    co_return std::nullopt;
}

void ServiceTerminals::startSubscriptionTimer() {}
QCoro::Task<> ServiceTerminals::sendPing() {
    co_return;
}
QCoro::Task<> ServiceTerminals::reconnectFull(QString) {
    co_return;
}
bool ServiceTerminals::isReconnectInFlight() const {
    return false;
}
void ServiceTerminals::updateConfig(const TerminalConfigData&) {}
void ServiceTerminals::updateSubscribedAt() {
    lastSubscribedAt_ = QDateTime::currentDateTime();
}
QString ServiceTerminals::getSettingsPin() const {
    return {};
}
bool ServiceTerminals::isOperational() const {
    return false;
}
void ServiceTerminals::clear() {
    connectData_.reset();
}
void ServiceTerminals::onDispose() {}
