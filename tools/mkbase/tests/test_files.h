// Helpers of the base generator's tests: the distributed base's source read once, a scratch
// folder per test and the bytes of every file a run wrote.
#pragma once

#include "base_source.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace mkbasetest {

namespace fs = std::filesystem;

// The source tree of the distributed base, loaded once per test program.
inline const mkbase::BaseSource &baseSource()
{
    static const mkbase::BaseSource s = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    return s;
}

class TempDir
{
public:
    TempDir()
    {
        path_ = fs::temp_directory_path() /
                ("mkbase_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path &path() const { return path_; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

// Relative path -> contents of every file below `root`.
inline std::map<std::string, std::string> filesUnder(const fs::path &root)
{
    std::map<std::string, std::string> files;
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        files[fs::relative(e.path(), root).string()] = s.str();
    }
    return files;
}

} // namespace mkbasetest
