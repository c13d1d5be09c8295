#pragma once

// Posted whenever the current order context is replaced; the guest display redraws from it.
struct EventAppContextChanged {};
