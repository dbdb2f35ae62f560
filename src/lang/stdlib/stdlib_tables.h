// How the table functions of the language (SELECT, EOF, BOF, SKIP, GO, RECNO, RECCOUNT, APPEND,
// SEEK) move through the base's tables. The work areas that the data module gives the analyzer
// (lang::WorkAreas) also implement TableCursors; the functions find it there, so a program run
// without tables fails with a message instead of touching anything.
//
// Names are CP1251 bytes, upper-cased in their Latin letters by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lang {

class TLexicalAnalyzer;

// One table's own cursor as programs move it. A work area's cursor belongs to the language: the
// report runner walks the employees with a cursor of its own, which nothing here moves or
// re-orders. Every call may throw (any std::exception) on an engine error.
class TableCursor
{
public:
    virtual ~TableCursor() = default;
    virtual bool eof() = 0;
    virtual bool bof() = 0;
    // Moves by n records (negative: back).
    virtual void skip(int32_t n) = 0;
    virtual void goTop() = 0;
    virtual void goBottom() = 0;
    virtual void goTo(int32_t recNo) = 0;
    virtual int32_t recNo() = 0;
    virtual int32_t recCount() = 0;
    // Appends an empty record, posts it and stands on it; returns its record number.
    virtual int32_t appendBlank() = 0;
    // Makes `tag` the index order first when it is not empty, then seeks the key: a record
    // matches when its index key begins with `key`. Never a soft seek, and the engine's
    // soft-seek and exact switches are the same after the call as before it. True when found
    // (the cursor stands on the record).
    virtual bool seek(std::string_view key, std::string_view tag) = 0;
};

class TableCursors
{
public:
    virtual ~TableCursors() = default;
    // The work-area name SELECT makes current for a table name or alias: the work area's alias
    // for its file name or alias ("SPRVOP" and "VOP" give "VOP"), the name itself for journal n
    // ("JUR3") and for the alias of a table a program opened. Empty when no table has that name.
    virtual std::string workAreaName(std::string_view upperName) = 0;
    // The cursor of a work-area name that workAreaName gave; nullptr when there is none (any
    // more).
    virtual TableCursor *cursor(std::string_view workArea) = 0;
};

// The cursors of the analyzer's work areas; nullptr when they have none.
TableCursors *tableCursorsOf(const TLexicalAnalyzer *analyzer);

} // namespace lang
