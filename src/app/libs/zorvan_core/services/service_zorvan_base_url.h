#pragma once

#include "app/libs/zorvan_core/models/build_config.h"

// The localization the display runs under. The guest display has one, with every default: its
// design and brand layers are empty.
class ServiceZorvanBaseUrl {
public:
    Localization getLocalization() const { return Localization(); }
};
