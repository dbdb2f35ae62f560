// Helpers for the table engine tests: a scratch folder per test and small table fixtures.
#pragma once

#include "xbase/error.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace tabletest {

// A fresh folder under the build tree, removed when the test ends.
class ScratchDir
{
public:
    ScratchDir()
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char &c : name)
            if (c == '/')
                c = '_';
        path_ = std::filesystem::path(MARDIAN_BINARY_DIR) / "test-scratch" / "table" /
                (name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string &name) const { return (path_ / name).string(); }
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The code of the engine error `f` throws; nothing when it throws none.
template <class F> std::optional<xbase::ErrorCode> errorOf(F &&f)
{
    try {
        f();
    } catch (const xbase::Error &e) {
        return e.code;
    }
    return std::nullopt;
}

inline std::unique_ptr<xbase::Table> openTable(xbase::Environment &env, const std::string &path,
                                               bool exclusive = false, bool readOnly = false)
{
    xbase::OpenOptions o;
    o.path = path;
    o.exclusive = exclusive;
    o.readOnly = readOnly;
    return env.open(o);
}

// A table with one field of every kind the engine writes.
inline std::vector<xbase::FieldInfo> allKindsFields()
{
    return {{"FAM", 'C', 0, 20, 0},
            {"SUM", 'N', 0, 12, 2},
            {"D", 'D', 0, 8, 0},
            {"F", 'L', 0, 1, 0},
            {"NOTE", 'M', 0, 10, 0}};
}

} // namespace tabletest
