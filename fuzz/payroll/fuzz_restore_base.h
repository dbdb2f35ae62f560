// The small base the restore fuzz target restores into, and where it lives.
#pragma once

#include "xbase/environment.h"
#include "xbase/table.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace restorefuzz {

namespace fs = std::filesystem;

inline const char *kPassword = "пароль";

// Under /dev/shm when there is one: the restore fsyncs every file it writes.
inline fs::path scratchRoot()
{
    const fs::path shm = "/dev/shm";
    const fs::path parent = fs::is_directory(shm) ? shm : fs::temp_directory_path();
    return parent / ("fuzz_restore_" + std::to_string(::getpid()));
}

inline void writeFile(const fs::path &file, const std::string &bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The settings table the restore looks for, a table of DBF the program has a tag list for, a
// further table with a tag of its own, a template and the working folders.
inline void writeBase(const fs::path &base)
{
    xbase::Environment env;
    for (const char *folder : {"DBF", "dbfp", "Sablon", "WORK", "ARC", "BACK"})
        fs::create_directories(base / folder);
    env.createTable((base / "DBF/ZSETUP.DBF").string(), {{"DT_C", 'C', 0, 6, 0}});
    env.createTable((base / "DBF/PS.DBF").string(), {{"ID1", 'C', 0, 10, 0},
                                                     {"ID2", 'C', 0, 10, 0},
                                                     {"TN", 'N', 0, 6, 0},
                                                     {"PARMS", 'M', 0, 10, 0}});
    env.createTable((base / "dbfp/EXTRA.dbf").string(), {{"NAME", 'C', 0, 10, 0}});
    for (const char *table : {"DBF/ZSETUP.DBF", "dbfp/EXTRA.dbf"}) {
        xbase::OpenOptions o;
        o.path = (base / table).string();
        o.exclusive = true;
        o.openIndex = false;
        auto t = env.open(o);
        t->append();
        t->setText(0, "202503");
        t->post();
        if (std::string(table) == "dbfp/EXTRA.dbf")
            t->createTag("ENAME", "upper(NAME)");
        t->close();
    }
    writeFile(base / "Sablon/a.rtf", "{\\rtf1 a}");
}

} // namespace restorefuzz
