#include "app/services/service_terminals.h"

#include "support/app/service_registry.h"
#include "support/tools/tools_storage.h"

#include <QUuid>

void ServiceTerminals::init() {
    auto storage = di<ToolsStorage>();
    terminalId_ = storage->getString(keyTerminalId);
    if (terminalId_.isEmpty()) {
        terminalId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        storage->putString(keyTerminalId, terminalId_);
    }
}
