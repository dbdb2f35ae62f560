// The source of the distributed base, as read from the base/ folder of the repository: one
// structure file per table (<folder>/<NAME>.fields), its rows (<folder>/<NAME>.rows, optional),
// memo texts in separate files, and base.conf. The format is described in base/README.md.
//
// Loading checks everything a table needs before a byte is written: field names and widths,
// every value against its field (type, width, decimals, the table's code page), and builds the
// field-dictionary rows of STRUC from the structure files that declare a dictionary kind. A
// fault is reported as SourceError naming the file and line.
#pragma once

#include "xbase/codepage.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mkbase {

struct SourceError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Date
{
    int year = 0, month = 0, day = 0;
};

struct FieldSpec
{
    std::string name; // upper case, at most 10 characters
    char type = 'C';  // C N D L M
    int width = 0;
    int decimals = 0;
    std::string caption; // the field's comment; FIELD_MSG of its dictionary row
    // Further columns of the structure file: values of STRUC fields for the dictionary row.
    std::vector<std::pair<std::string, std::string>> strucColumns;
    std::string origin; // "file:line"
};

// One row: field name -> value in canonical form (C and M: text; N: the number as written;
// D: "YYYYMMDD" or ""; L: "T" or "F"). Fields not named stay blank.
struct RowSpec
{
    std::vector<std::pair<std::string, std::string>> values;
    std::string origin;
};

// The row's value of a field; empty when the row does not give it.
inline std::string valueOf(const RowSpec &row, const std::string &field)
{
    for (const auto &[name, v] : row.values)
        if (name == field)
            return v;
    return {};
}

struct TableSpec
{
    std::string folder; // "DBF", "KLADR", "COMMONDB"
    std::string name;   // upper case, without extension
    xbase::CodePage codePage = xbase::CodePage::Cp866;
    std::string strucKind; // dictionary kind in STRUC (FILE_COD), "" when none
    std::vector<FieldSpec> fields;
    std::vector<RowSpec> rows;

    int fieldIndex(const std::string &name) const; // -1 when none
};

// A file the base ships beside its tables (base/files/...: templates, object descriptions,
// pictures, workbooks): its path in the base, folders separated by '/', and the file its bytes
// are copied from.
struct ShippedFile
{
    std::string path;
    std::filesystem::path source;
};

struct BaseSource
{
    Date headerDate;                // "last update" date written into every table header
    std::vector<TableSpec> tables;  // ordered by folder, then name
    std::vector<ShippedFile> files; // ordered by path

    const TableSpec *find(const std::string &folder, const std::string &name) const;
};

// Reads and checks the whole source tree. Throws SourceError.
BaseSource loadBaseSource(const std::filesystem::path &root);

// The files below `folder` (base/files), by their path in the base. A file in a folder of the
// tables (DBF, KLADR, COMMONDB), or two paths that differ only in case (the program finds
// files without regard to case), is an error. Throws SourceError.
std::vector<ShippedFile> loadShippedFiles(const std::filesystem::path &folder);

// The pieces, for tests and for loadBaseSource.
TableSpec parseFieldsText(const std::string &text, const std::string &fileName);
std::vector<RowSpec> parseRowsText(const std::string &text, const std::string &fileName,
                                   const std::filesystem::path &memoRoot,
                                   const std::filesystem::path &baseRoot);
// Checks the structure, then each row against it, and brings values to canonical form.
void checkTable(TableSpec &table);
// Checks rows first..end against the table's fields and brings them to canonical form (rows
// added to a table that was already checked).
void checkRows(TableSpec &table, size_t first);
// Appends the dictionary rows of every table with a kind to STRUC and checks them.
void addDictionaryRows(BaseSource &base);
// The bytes of a source file; SourceError when it cannot be read.
std::string readSourceFile(const std::filesystem::path &file);

} // namespace mkbase
