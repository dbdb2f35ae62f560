// mkbase OUT_DIR          writes the empty base from the source in base/
// mkbase --demo OUT_DIR   the demonstration base: the empty base plus base/demo/
// mkbase --source DIR ... reads the source from DIR instead of the repository's base/
#include "base_source.h"
#include "base_writer.h"
#include "demo_source.h"

#include "data/index_marker.h"
#include "data/index_tags.h"

#include <cstdio>
#include <string>

#ifndef MKBASE_DEFAULT_SOURCE
#define MKBASE_DEFAULT_SOURCE "base"
#endif

namespace {

int usage()
{
    std::fputs("использование: mkbase [--source ПАПКА] [--demo] ПАПКА_БАЗЫ\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string source = MKBASE_DEFAULT_SOURCE, out;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--demo")
            demo = true;
        else if (a == "--source" && i + 1 < argc)
            source = argv[++i];
        else if (!a.empty() && a[0] != '-' && out.empty())
            out = a;
        else
            return usage();
    }
    if (out.empty())
        return usage();
    try {
        mkbase::BaseSource base = mkbase::loadBaseSource(source);
        if (demo)
            mkbase::addDemoRows(base, std::filesystem::path(source) / "demo");
        // Every table gets the index tags the program selects, and the base the marker that
        // says its index files are the program's own, so the first start rebuilds nothing.
        mkbase::WriteOptions options;
        options.buildIndex = [](xbase::Table &table, const mkbase::TableSpec &tableSpec) {
            if (const data::TableTags *tags =
                    data::FindTableTags(QString::fromStdString(tableSpec.name)))
                data::BuildTags(table, *tags, nullptr);
        };
        mkbase::writeBase(base, out, options);
        if (!data::WriteOwnIndexMarker(QString::fromStdString(out))) {
            std::fprintf(stderr, "mkbase: не могу записать отметку индексов в %s\n", out.c_str());
            return 1;
        }
        size_t rows = 0;
        for (const auto &t : base.tables)
            rows += t.rows.size();
        std::printf("mkbase: %zu таблиц, %zu строк, %zu файлов -> %s\n", base.tables.size(), rows,
                    base.files.size(), out.c_str());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mkbase: %s\n", e.what());
        return 1;
    }
    return 0;
}
