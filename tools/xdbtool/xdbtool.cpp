// xdbtool: the table engine on the command line, for people, tests and benchmarks.
#include "commands.h"

#include "xbase/error.h"

#include <cstring>
#include <iostream>

namespace xdbtool {

std::string takeOption(Args &args, const std::string &name, const std::string &fallback)
{
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) {
            std::string value = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            return value;
        }
    return fallback;
}

} // namespace xdbtool

namespace {

struct Command
{
    const char *name;
    const char *usage;
    int (*run)(const xdbtool::Args &);
};

const Command kCommands[] = {
    {"create", "create T.dbf \"FAM C(30), SUM N(12,2), D D, F L, NOTE M\" [--cp 866|1251]",
     xdbtool::createCommand},
    {"load", "load T.dbf rows.csv   (UTF-8 CSV, first line the field names, dates dd.mm.yyyy)",
     xdbtool::loadCommand},
    {"dump", "dump T.dbf", xdbtool::dumpCommand},
    {"check", "check T.dbf", xdbtool::checkCommand},
    {"lockprobe", "lockprobe T.dbf   (who holds the table, its header and its records)",
     xdbtool::lockprobeCommand},
    {"index", "index T.dbf TAG \"key expression\" [--descending]", xdbtool::indexCommand},
    {"walk", "walk T.dbf TAG   (key<TAB>record number, in tag order)", xdbtool::walkCommand},
    {"seek", "seek T.dbf TAG \"key\"   (record number found, or 0)", xdbtool::seekCommand},
    {"reindex", "reindex T.dbf", xdbtool::reindexCommand},
    {"bench", "bench [--rows N] [--dir D]   (ZARVX-shaped table: appends and a filtered scan)",
     xdbtool::benchCommand},
};

int usage()
{
    std::cerr << "Usage:\n";
    for (const Command &c : kCommands)
        std::cerr << "  xdbtool " << c.usage << "\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    for (const Command &c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0)
            continue;
        try {
            return c.run(xdbtool::Args(argv + 2, argv + argc));
        } catch (const xbase::Error &e) {
            std::cerr << "xdbtool " << c.name << ": " << e.what() << "\n";
            return 1;
        } catch (const std::exception &e) {
            std::cerr << "xdbtool " << c.name << ": " << e.what() << "\n";
            return 1;
        }
    }
    return usage();
}
