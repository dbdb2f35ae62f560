// The engine fixtures: tables, dumps and walks written by another xBase engine, kept in
// tests/xbase/fixtures/peer beside these tests. A test that needs them fails when they are
// missing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace enginefixtures {

inline std::string folder()
{
    return MARDIAN_ENGINE_FIXTURES;
}

// Whether the fixtures are there; a failure of the calling test when they are not.
inline ::testing::AssertionResult present()
{
    if (!folder().empty() && std::filesystem::exists(folder() + "/zarvx.cdx"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the engine fixtures (tests/xbase/fixtures/peer) are missing from " << folder();
}

// The fixture files of `table` copied into `dir`, writable.
inline void copyTable(const std::string &table, const std::string &dir)
{
    for (const char *ext : {".dbf", ".cdx", ".fpt"}) {
        const std::string from = folder() + "/" + table + ext, to = dir + "/" + table + ext;
        if (!std::filesystem::exists(from))
            continue;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(to, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

} // namespace enginefixtures
