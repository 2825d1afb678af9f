#include "foundation/basearray.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

void adviseLargeBlock(void* block, std::size_t bytes) {
    if (!block || bytes < LargeBlockBytes) return;
    // Only whole pages inside the block: its first and last page may hold other blocks.
    constexpr std::uintptr_t Page = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + Page - 1) & ~(Page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(Page - 1);
    // Advice only: where the system keeps small pages, nothing changes but speed.
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* allocateLargeBlock(std::size_t bytes) {
    void* block = nullptr;
    // Whole large pages: a last page cut short by the block's end would be made of small ones.
    const std::size_t whole = (bytes + LargeBlockBytes - 1) & ~(LargeBlockBytes - 1);
    if (whole < bytes || ::posix_memalign(&block, LargeBlockBytes, whole) != 0) return nullptr;
    adviseLargeBlock(block, whole);
    return block;
}

// The element types of the seven array classes, compiled once here.
template class BaseArray<double>;
template class BaseArray<float>;
template class BaseArray<int32_t>;
template class BaseArray<int16_t>;
template class BaseArray<uint8_t>;
