/*
 * Builds decoding errors whose key path grows from the inside out as each enclosing document adds
 * its own part through within().
 */
#include "support/tools/decode_error.h"

namespace {
std::string textOf(const std::string& path, const std::string& problem) {
    return (path.empty() ? std::string("<root>") : path) + ": " + problem;
}
} // namespace

// The base class is initialised first, so the text is made before path and problem are moved away.
DecodeError::DecodeError(std::string path, std::string problem)
    : std::runtime_error(textOf(path, problem))
    , path_(std::move(path))
    , problem_(std::move(problem)) {}

DecodeError DecodeError::within(const std::string& outer) const {
    if (outer.empty())
        return *this;
    if (path_.empty())
        return DecodeError(outer, problem_);
    // An index joins without a dot: "items" and "[2].price" give "items[2].price", while "order"
    // and "id" give "order.id".
    return DecodeError(outer + (path_.front() == '[' ? "" : ".") + path_, problem_);
}
