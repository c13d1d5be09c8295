#pragma once

#include "support/libs/logger/log_event.h"

#include <memory>
#include <vector>

// Anything that receives the records of the pipeline.
class LogOutput {
public:
    virtual ~LogOutput() = default;
    virtual void output(const OutputEvent& event) = 0;
};

// Hands each record to every output in list order. An output that throws stops the delivery of
// that record; the logger reports the failure.
class MultiOutput : public LogOutput {
public:
    explicit MultiOutput(std::vector<std::shared_ptr<LogOutput>> outputs)
        : outputs_(std::move(outputs)) {}

    void output(const OutputEvent& event) override {
        for (const auto& output : outputs_)
            output->output(event);
    }

    const std::vector<std::shared_ptr<LogOutput>>& outputs() const { return outputs_; }

private:
    std::vector<std::shared_ptr<LogOutput>> outputs_;
};
