#pragma once

// The allocator keeps heap that was freed for later use. After an occasional large piece of work
// (a message of a megabyte decoded and dropped) that would hold the resident size up for the rest
// of the run; these hand such memory back to the system. Where the C library offers no such
// control they do nothing.
namespace ToolsHeap {

// Blocks from 128 KB up come straight from the system and go straight back when freed (left to
// itself, the allocator raises that bound after the first large block is freed and keeps later
// ones in its heap), and every thread shares one heap, so that release() reaches all of it. Call
// first thing in main, before any thread starts.
void configure();

// Returns the free heap of every thread's arena to the system.
void release();

} // namespace ToolsHeap
