#include "support/tools/tools_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ToolsHeap {

void configure() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void release() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace ToolsHeap
