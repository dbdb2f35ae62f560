// Facts about the machine the program runs on: its name, the user's name and memory figures.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// The computer's name as the network knows it (the host name).
QString ComputerName();

// The login name of the user running the program; empty when it cannot be found.
QString UserName();

// Memory of the machine in bytes, and how much of the physical memory is in use (0..100).
struct MemoryStatus
{
    int loadPercent = 0;
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalSwap = 0;
    std::uint64_t freeSwap = 0;
};

// Reads /proc/meminfo; nothing when it cannot be read.
std::optional<MemoryStatus> ReadMemoryStatus();

// The figures of a /proc/meminfo text; nothing when MemTotal is missing or zero.
std::optional<MemoryStatus> ParseMemInfo(const QString &text);

} // namespace platform
