#pragma once

// Posted on the event bus whenever the design overlay's settings or picture change.
struct EventFigmaUpdate {};
