#pragma once

#include <QCoroTask>

// Every registration of the application, the support library's included.
QCoro::Task<> setupDI();
