#pragma once

// Registered for the support library's other applications; this display calls none of its
// operations.
class ToolsVersionChecker {};
