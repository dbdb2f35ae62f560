// Copies of a few bytes (a key's prefix or stored part, a piece of a key) a word at a time:
// keys are handled by the million, and string instructions or calls cost more than the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace xbase {

inline void copyShort(char *dst, const char *src, size_t n)
{
    for (; n >= 8; n -= 8, dst += 8, src += 8) {
        uint64_t w;
        std::memcpy(&w, src, 8);
        std::memcpy(dst, &w, 8);
    }
    if (n >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, src, 4);
        std::memcpy(&tail, src + n - 4, 4);
        std::memcpy(dst, &head, 4);
        std::memcpy(dst + n - 4, &tail, 4);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        dst[i] = src[i];
}

} // namespace xbase
