// Copying bytes out of a mapping of a file another process may cut shorter. Internal to the
// engine.
//
// A shared file is never cut shorter by this program while it is open, but another program, or
// a damaged share, may do it. A mapping then faults on the pages past the new end (SIGBUS)
// instead of giving a short read; the copy catches that fault and says the bytes are gone, so
// a damaged file never kills the program.
#pragma once

#include <cstddef>

namespace xbase {

// Copies `size` bytes from `from` (inside a read-only mapping of a file) to `to`. False when
// the file no longer holds them: `to` is then left unspecified.
bool copyFromMapping(char *to, const char *from, size_t size) noexcept;

} // namespace xbase
