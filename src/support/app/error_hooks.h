#pragma once

#include <QString>
#include <exception>

// Last line of defence for errors nobody caught: they are logged as "Unhandled error: " and the
// display keeps running.
namespace ErrorHooks {
void reportUnhandled(std::exception_ptr error, const QString& where);
}
