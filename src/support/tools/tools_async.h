#pragma once

#include <QCoroTask>

// Starts a coroutine without awaiting it. An exception escaping it is logged as an unhandled
// error instead of being lost with the task.
void fireAndForget(QCoro::Task<> task);
