// Any bytes as the journal of a table's swap (data/table_swap.h), found by the start's recovery
// in a folder that holds the table's old files, its rebuild's new ones, another table, a link
// out of the folder and a path to a folder beside it. Fails when anything outside the folder
// changes, when another table's file changes, when a file appears that none of these is, when
// a table file holds anything but its old or its new bytes, and when a journal set aside left
// any file of the table changed.
#include "data/table_swap.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "fuzz_swap_journal: %s\n", what.c_str());
    std::abort();
}

fs::path scratchRoot()
{
    const fs::path shm = "/dev/shm";
    const fs::path parent = fs::is_directory(shm) ? shm : fs::temp_directory_path();
    return parent / ("fuzz_swap_journal_" + std::to_string(::getpid()));
}

void write(const fs::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string read(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry under a folder, links as their targets, without following them.
std::map<std::string, std::string> contentOf(const fs::path &folder)
{
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
        const std::string rel = it->path().lexically_relative(folder).string();
        if (it->is_symlink())
            out[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            out[rel] = read(it->path());
        else
            out[rel] = "(folder)";
    }
    return out;
}

// The table T's old and new files.
const std::map<std::string, std::pair<std::string, std::string>> kTableFiles = {
    {"T.dbf", {"old dbf", "new dbf"}},
    {"T.fpt", {"old fpt", "new fpt"}},
    {"T.cdx", {"old cdx", "new cdx"}},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fs::path root = scratchRoot();
    fs::remove_all(root);
    const fs::path base = root / "base", dbf = base / "DBF", outside = root / "outside";
    fs::create_directories(dbf);
    fs::create_directories(outside);
    write(outside / "victim.txt", "a user's file");
    write(outside / "keep.txt", "another");
    fs::create_directory_symlink(outside, base / "outside");
    for (const auto &[name, bytes] : kTableFiles) {
        write(dbf / name, bytes.first);
        write(dbf / ("~upg-T-1-1" + fs::path(name).extension().string()), bytes.second);
    }
    write(dbf / "OTHER.dbf", "another table");
    fs::create_symlink(outside / "victim.txt", dbf / "~upg-T-2-1.dbf");
    write(dbf / "T.upgrade", std::string(reinterpret_cast<const char *>(data), size));
    const auto outsideBefore = contentOf(outside);
    const auto before = contentOf(dbf);

    const data::SwapOutcome out =
        data::FinishInterruptedSwaps(QString::fromStdString(dbf.string()));

    if (contentOf(outside) != outsideBefore)
        fail("a file outside the folder changed");
    const std::set<std::string> rootEntries{"base", "outside"};
    for (const auto &e : fs::directory_iterator(root))
        if (!rootEntries.contains(e.path().filename().string()))
            fail("written beside the base: " + e.path().filename().string());
    if (fs::exists(dbf / "T.upgrade"))
        fail("the journal was neither carried out nor set aside");
    auto after = contentOf(dbf);
    if (!out.setAside.isEmpty()) {
        if (after.erase("T.upgrade.refused") != 1)
            fail("the journal set aside is not there");
        auto expected = before;
        expected.erase("T.upgrade");
        if (after != expected)
            fail("a journal set aside changed files");
        return 0;
    }
    for (const auto &[name, bytes] : after) {
        const auto table = kTableFiles.find(name);
        if (table != kTableFiles.end()) {
            if (bytes != table->second.first && bytes != table->second.second)
                fail(name + " holds neither its old nor its new bytes");
        } else if (!before.contains(name) || before.at(name) != bytes) {
            fail("a file that is no file of the table changed or appeared: " + name);
        }
    }
    if (after.at("OTHER.dbf") != "another table")
        fail("another table changed");
    return 0;
}
