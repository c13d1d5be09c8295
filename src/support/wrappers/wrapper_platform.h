#pragma once

// Registered (a new one per lookup) for the support library's other applications; this display
// calls none of its operations.
class WrapperPlatform {};
