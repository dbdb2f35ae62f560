// The input of the table target is one table's three files in one piece: three bytes with the
// length of the .dbf, three with the length of the .fpt (little-endian), the .dbf, the .fpt,
// and the rest is the .cdx. The files are written into a folder of this process.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzfiles {

struct TableFiles
{
    std::string dbf, fpt, cdx;
};

inline uint32_t le24(std::string_view b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16;
}

inline TableFiles split(std::string_view input)
{
    TableFiles f;
    if (input.size() < 6)
        return f;
    size_t dbf = le24(input, 0), fpt = le24(input, 3);
    std::string_view rest = input.substr(6);
    dbf = std::min(dbf, rest.size());
    f.dbf = rest.substr(0, dbf);
    rest = rest.substr(dbf);
    fpt = std::min(fpt, rest.size());
    f.fpt = rest.substr(0, fpt);
    f.cdx = rest.substr(fpt);
    return f;
}

inline std::string join(const TableFiles &f)
{
    std::string out(6, '\0');
    for (int i = 0; i < 3; ++i) {
        out[size_t(i)] = char(f.dbf.size() >> (8 * i));
        out[size_t(3 + i)] = char(f.fpt.size() >> (8 * i));
    }
    return out + f.dbf + f.fpt + f.cdx;
}

// A folder of this process under the temporary folder, made once.
inline const std::string &workFolder()
{
    static const std::string dir = [] {
        std::string d =
            (std::filesystem::temp_directory_path() / ("fuzz-xbase-" + std::to_string(::getpid())))
                .string();
        ::mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

inline void writeFile(const std::string &path, std::string_view bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string readFile(const std::string &path)
{
    std::string out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

} // namespace fuzzfiles
