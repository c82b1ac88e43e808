#include "core/MemoryPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryPolicy {

void Install()
{
#if defined(__GLIBC__)
    // glibc's own starting threshold; setting it turns the raising off.
    constexpr int kLargeBlockBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

}  // namespace MemoryPolicy
