#pragma once

#include "support/libs/rest/request_options.h"

// Puts the current bearer token on an outgoing backend call, unless the call is flagged "not_auth".
void configureRequest(RequestOptions& options);

// One path segment from a value that came from outside (an id, a typed code): encoded so that it
// can never change the path around it. Throws std::invalid_argument for "", "." and "..".
QString pathSegment(const QString& value);
