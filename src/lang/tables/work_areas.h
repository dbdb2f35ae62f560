// How programs of the language reach the base's tables: by alias, through the work areas that
// the data module keeps. The language only defines this interface; the data module implements
// it, and tests use an in-memory fake.
//
// Names are CP1251 bytes: the alias upper-cased, the field name as the program wrote it.
#pragma once

#include "lang/value.h"

#include <string_view>

namespace lang {

// One table as a program sees it: fields of its current record.
class FieldTable
{
public:
    virtual ~FieldTable() = default;
    // The pay-month table (ZARVX); in archive mode reads go to the archive table instead.
    virtual bool isPayMonthTable() const { return false; }
    // The field's value by its type: C text, N number, L logical, D date. Throws (any
    // std::exception) on an engine error or an unknown field.
    virtual Value readField(std::string_view field) = 0;
    // Sets the field of the current record from the value (converted by the field's type) and
    // posts the record. Throws on failure.
    virtual void writeField(std::string_view field, const Value &value) = 0;
};

class WorkAreas
{
public:
    virtual ~WorkAreas() = default;
    // The table a field read names: the eleven work areas by file name or alias, "JUR<n>" for
    // journal n, then the tables that programs opened. nullptr when there is none.
    virtual FieldTable *tableForRead(std::string_view alias) = 0;
    // The table REPLACE writes: the work areas and journals only. nullptr when there is none.
    virtual FieldTable *tableForWrite(std::string_view alias) = 0;
    // The archive of closed months (ZARARC), read in archive mode in place of the pay month.
    virtual FieldTable *payMonthArchive() = 0;
    // Closes the tables and files that earlier programs opened (OPENDBF, FCREATE, report
    // tables) and empties their lists. A new analyzer calls it.
    virtual void closeProgramResources() {}
};

// The work areas every new analyzer uses unless told otherwise; the data module installs its
// own when it opens a base. nullptr: every field is "not found".
WorkAreas *DefaultWorkAreas();
void SetDefaultWorkAreas(WorkAreas *areas);

} // namespace lang
