/*
 * Feeds made-up meminfo texts to the parser to pin its units, its fallback and its refusals, then
 * reads the real values of the running machine, where only plausibility can be checked.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

using platform::ParseMemInfo;

TEST(SystemInfo, ParsesMemInfo)
{
    const auto status = ParseMemInfo(QStringLiteral("MemTotal:        8000000 kB\n"
                                                    "MemFree:          500000 kB\n"
                                                    "MemAvailable:    2000000 kB\n"
                                                    "SwapTotal:       1000000 kB\n"
                                                    "SwapFree:         250000 kB\n"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->totalPhysical, 8000000ull * 1024);
    EXPECT_EQ(status->availablePhysical, 2000000ull * 1024);
    EXPECT_EQ(status->totalSwap, 1000000ull * 1024);
    EXPECT_EQ(status->freeSwap, 250000ull * 1024);
    // Load comes from available memory, not free memory: (8000000 - 2000000) / 8000000 is 75
    // percent.
    EXPECT_EQ(status->loadPercent, 75);
}

TEST(SystemInfo, OldKernelWithoutMemAvailableUsesFreeMemory)
{
    const auto status =
        ParseMemInfo(QStringLiteral("MemTotal: 1000 kB\nMemFree: 100 kB\nSwapTotal: 0 kB\n"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->availablePhysical, 100ull * 1024);
    // With 100 of 1000 kB free, 900 are in use, hence 90.
    EXPECT_EQ(status->loadPercent, 90);
}

TEST(SystemInfo, DamagedMemInfoGivesNothing)
{
    EXPECT_FALSE(ParseMemInfo(QString()));
    EXPECT_FALSE(ParseMemInfo(QStringLiteral("MemTotal: lots\n")));
    // A zero total is refused too, as no load percentage can be computed from it.
    EXPECT_FALSE(ParseMemInfo(QStringLiteral("MemTotal: 0 kB\nMemFree: 5 kB\n")));
    // More available than total (a broken line) never gives a negative load.
    const auto odd = ParseMemInfo(QStringLiteral("MemTotal: 100 kB\nMemAvailable: 900 kB\n"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->loadPercent, 0);
    // The 900 kB are cut down to the total of 100, which leaves nothing in use.
    EXPECT_EQ(odd->availablePhysical, 100ull * 1024);
}

TEST(SystemInfo, ThisMachine)
{
    EXPECT_FALSE(platform::ComputerName().isEmpty());
    EXPECT_FALSE(platform::UserName().isEmpty());
    const auto status = platform::ReadMemoryStatus();
    ASSERT_TRUE(status);
    EXPECT_GT(status->totalPhysical, 0u);
    EXPECT_LE(status->availablePhysical, status->totalPhysical);
}
