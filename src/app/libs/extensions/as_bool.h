#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace ext {
// Tolerant boolean for configuration values: booleans as they are; numbers 1 and 0; texts "true",
// "1", "yes", "on" / "false", "0", "no", "off" in any case. Anything else (and null) gives none.
std::optional<bool> asBool(const nlohmann::ordered_json& value);
} // namespace ext
