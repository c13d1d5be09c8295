#pragma once

#include <stdexcept>
#include <string>

// A document that does not decode into its record. It names the key path of the value at fault
// ("order.orderItems[2].primary.price"; empty for the document itself) and the problem; its text
// is "<path>: <problem>", with "<root>" for the document itself. Every decoder throws this one
// type, so a caller tells a bad document from any other fault with one catch.
class DecodeError : public std::runtime_error {
public:
    DecodeError(std::string path, std::string problem);

    const std::string& path() const { return path_; }
    const std::string& problem() const { return problem_; }

    // The same failure seen from the document that holds this one under `outer` (a key path).
    DecodeError within(const std::string& outer) const;

private:
    std::string path_;
    std::string problem_;
};
