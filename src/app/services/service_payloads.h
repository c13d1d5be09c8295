#pragma once

#include "app/models/payload.h"

#include <optional>

// Holds and persists the pairing payload; holding one is what being paired means.
class ServicePayloads {
public:
    static constexpr const char* keyPayload = "ServicePayloads.keyPayload";

    // Restores the stored payload. A stored text that no longer decodes is logged and left in
    // storage untouched (the display then counts as unpaired until a new payload arrives).
    void init();
    void setData(const std::optional<RootPayload>& data);
    void clear() { setData(std::nullopt); }

    const std::optional<RootPayload>& data() const { return data_; }

    // The payload given on the command line at start, kept for the debug payload view.
    void setStartPayload(std::optional<PayloadData> payload) { startPayload_ = std::move(payload); }
    const std::optional<PayloadData>& startPayload() const { return startPayload_; }

private:
    std::optional<RootPayload> data_;
    std::optional<PayloadData> startPayload_;
};
