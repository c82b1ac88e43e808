#include "core/MemoryPolicy.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace MemoryPolicy {

void Install()
{
#if defined(M_MMAP_THRESHOLD)
    // glibc's own starting threshold; setting it turns the raising off.
    constexpr int kLargeBlockBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

}  // namespace MemoryPolicy
