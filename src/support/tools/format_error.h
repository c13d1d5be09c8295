#pragma once

#include <stdexcept>

// A text that does not have the expected form (a number, a colour).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
