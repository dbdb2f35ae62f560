// Memory of bulk work (an index build's keys, their sort and the leaves it writes) mapped on its
// own in 2 MB pages where the system has them. Internal to the engine.
//
// A build fills tens of megabytes at once, and the first touch of each small page costs a fault:
// a process that builds first (the index tool, a recovery, a restructuring) pays it for every
// page, and on a virtual machine whose host took the memory back each fault costs tens of
// microseconds (a build's keys took longer to fault in than to sort). A 2 MB page is one fault.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace xbase {

// Requests of at least this many bytes are mapped on their own; smaller ones come from the heap.
constexpr size_t kLargeMemoryFrom = size_t(1) << 20;

// `bytes` (at least kLargeMemoryFrom) mapped on their own, aligned to 2 MB; throws
// std::bad_alloc when the system refuses. Not zeroed until written: pages are made at their
// first touch.
void *mapLargeMemory(size_t bytes);
void unmapLargeMemory(void *p, size_t bytes) noexcept;

// An allocator for the containers of bulk work: large requests mapped as above.
template <class T> struct LargeAllocator
{
    using value_type = T;
    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U> &) noexcept {}

    T *allocate(size_t n)
    {
        if (n * sizeof(T) >= kLargeMemoryFrom)
            return static_cast<T *>(mapLargeMemory(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, size_t n) noexcept
    {
        if (n * sizeof(T) >= kLargeMemoryFrom)
            unmapLargeMemory(p, n * sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const LargeAllocator<U> &) const noexcept { return true; }
};

// A buffer of bytes from LargeAllocator, not cleared: every byte is written before it is read.
class LargeBuffer
{
public:
    LargeBuffer() = default;
    explicit LargeBuffer(size_t bytes) : p_(LargeAllocator<char>().allocate(bytes)), bytes_(bytes)
    {
    }
    ~LargeBuffer() { release(); }
    LargeBuffer(LargeBuffer &&o) noexcept : p_(o.p_), bytes_(o.bytes_)
    {
        o.p_ = nullptr;
        o.bytes_ = 0;
    }
    LargeBuffer &operator=(LargeBuffer &&o) noexcept
    {
        if (this != &o) {
            release();
            p_ = o.p_;
            bytes_ = o.bytes_;
            o.p_ = nullptr;
            o.bytes_ = 0;
        }
        return *this;
    }
    LargeBuffer(const LargeBuffer &) = delete;
    LargeBuffer &operator=(const LargeBuffer &) = delete;

    char *data() const { return p_; }
    size_t size() const { return bytes_; }

private:
    void release() noexcept
    {
        if (p_)
            LargeAllocator<char>().deallocate(p_, bytes_);
        p_ = nullptr;
        bytes_ = 0;
    }
    char *p_ = nullptr;
    size_t bytes_ = 0;
};

} // namespace xbase
