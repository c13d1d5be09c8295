#pragma once

#include <QCoroTask>
#include <memory>
#include <vector>

class LogOutput;

// The support library's registrations, then the logger with the given extra outputs.
QCoro::Task<> setupSupportDI(std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput = {});
