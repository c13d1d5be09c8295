#pragma once

#include <QtGlobal>

// Routes Qt's own messages into the logging pipeline as records tagged "Qt" (debug, info and
// warning keep their level; critical and fatal become errors). Returns the handler it replaced.
QtMessageHandler installQtMessageHandler();
