// Asking the processor for memory ahead of its use. Internal to the engine.
#pragma once

namespace xbase {

// Fetches the cache line holding `address`; never faults, whatever the address. The empty
// statement after the request keeps it: GCC drops a call to a small function whose only effect
// is a prefetch, taking it for a function that does nothing.
inline void prefetchLine(const void *address)
{
    __builtin_prefetch(address);
    asm volatile("" : : "r"(address));
}

} // namespace xbase
