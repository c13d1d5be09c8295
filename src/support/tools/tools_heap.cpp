#include "support/tools/tools_heap.h"

// Any C library header tells which library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ToolsHeap {

void configure() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // One heap for every thread: the broker thread decodes the large bodies, and what it frees in
    // an arena of its own stays resident where trimming does not reach (the top of a thread's
    // heap). The threads here are few and rarely allocate at the same time.
    mallopt(M_ARENA_MAX, 1);
#endif
}

void release() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace ToolsHeap
