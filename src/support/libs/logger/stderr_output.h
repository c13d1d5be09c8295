#pragma once

#include "support/libs/logger/log_output.h"

// Echoes every formatted line to standard error, for operators watching a console.
class StderrOutput : public LogOutput {
public:
    void output(const OutputEvent& event) override;
};
