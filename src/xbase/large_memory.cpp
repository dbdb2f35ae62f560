// Memory of bulk work in 2 MB pages (large_memory.h).
#include "xbase/large_memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace xbase {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t rounded(size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void *mapLargeMemory(size_t bytes)
{
    // Mapped with a huge page to spare, then cut to the aligned part: the system makes 2 MB
    // pages only where a mapping covers them whole.
    const size_t size = rounded(bytes);
    void *p = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto base = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (base + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > base)
        ::munmap(p, aligned - base);
    if (const uintptr_t end = base + size + kHugePage; end > aligned + size)
        ::munmap(reinterpret_cast<void *>(aligned + size), end - aligned - size);
    // Advice only: without it (or without huge pages) the memory is made of small pages.
    ::madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void unmapLargeMemory(void *p, size_t bytes) noexcept
{
    ::munmap(p, rounded(bytes));
}

} // namespace xbase
