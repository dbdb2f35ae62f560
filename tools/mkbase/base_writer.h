// Writing a checked base source as a base folder through the table engine: DBF/, KLADR/ and
// COMMONDB/ with the tables and their memo files, and the files the base ships beside them
// (Sablon/, Ico/ ...) copied byte for byte.
//
// The output is the same bytes on every run: rows are written in source order, and the
// "last update" date of every table header is the source's fixed date, not today's.
#pragma once

#include "base_source.h"

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace xbase {
class Table;
}

namespace mkbase {

struct WriteError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Builds the index tags of one freshly written table, which is open exclusively. The data
// module's tag builders are the one list of tags; the program that links them sets this hook.
// Without it the base has no .cdx files and the program builds them when it first opens each
// table.
using IndexBuilder = std::function<void(xbase::Table &table, const TableSpec &tableSpec)>;

struct WriteOptions
{
    IndexBuilder buildIndex;
};

// Writes the base into `outDir`, which must not exist or be empty: a folder holding files may
// be someone's base and is never written over. The tables are written into a temporary folder
// beside it ("<outDir>.tmp-<n>") that takes its name only when everything was written; on
// failure nothing is left, and the temporary folders a killed run left beside it are removed
// by the next run (those of a run still writing are kept). Throws WriteError.
void writeBase(const BaseSource &base, const std::filesystem::path &outDir,
               const WriteOptions &options = {});

// Sets bytes 1-3 of a .dbf header ("last update": year - 1900, month, day).
void stampHeaderDate(const std::filesystem::path &dbf, const Date &date);

} // namespace mkbase
