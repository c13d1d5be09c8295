#pragma once

// Posted on the event bus when the design in force changes; views redraw.
struct EventDesignUpdate {};
