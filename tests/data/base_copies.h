// Bases for the tests that work on real files: a base written once per test program, kept for
// the copies and removed when the program ends, and fresh copies of it, one a test.
#pragma once

#include "base_source.h"
#include "base_writer.h"
#include "demo_source.h"

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace testbase {

namespace fs = std::filesystem;

// The repository's empty base as the base generator writes it.
inline void writeEmptyBase(const fs::path &out)
{
    mkbase::writeBase(mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base"), out);
}

// The demonstration base: the empty base with the rows of base/demo and its closed months.
inline void writeDemoBase(const fs::path &out)
{
    mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
    mkbase::writeBase(source, out);
}

// A base in the temporary folder, named after the test program's process so that programs
// run side by side do not share it.
class GeneratedBase
{
public:
    GeneratedBase(const std::string &prefix, const std::function<void(const fs::path &)> &write)
        : path_(fs::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
        fs::remove_all(path_);
        write(path_);
    }
    ~GeneratedBase() { fs::remove_all(path_); }
    GeneratedBase(const GeneratedBase &) = delete;
    GeneratedBase &operator=(const GeneratedBase &) = delete;

    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// A new copy of `pristine` under a name no other copy of this program has; the caller removes
// it.
inline fs::path freshCopy(const fs::path &pristine, const std::string &prefix)
{
    static int counter = 0;
    const fs::path folder = fs::temp_directory_path() /
                            (prefix + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(folder);
    fs::copy(pristine, folder, fs::copy_options::recursive);
    return folder;
}

} // namespace testbase
