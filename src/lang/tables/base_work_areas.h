// The work areas of the language over an open base: programs name the data module's tables by
// the eleven work-area names and aliases, "JUR<n>" for journal n and the aliases of the tables
// they opened themselves; REPLACE writes only the work areas and journals. The table functions
// move the same tables' cursors (SELECT, SKIP, SEEK ...).
//
// Install it with lang::SetDefaultWorkAreas for every later analyzer. It belongs to the caller
// and must outlive the analyzers that use it; the data module must outlive it.
#pragma once

#include "lang/stdlib/stdlib_tables.h"
#include "lang/tables/base_table.h"
#include "lang/tables/work_areas.h"

#include <map>
#include <memory>

namespace data {
class TDMform;
class TableObject;
} // namespace data

namespace lang {

class BaseWorkAreas : public WorkAreas, public TableCursors
{
public:
    // Fills the module's work areas when nobody has yet.
    explicit BaseWorkAreas(data::TDMform &dm);
    ~BaseWorkAreas() override;

    // WorkAreas. Aliases are CP1251, upper-cased in their Latin letters.
    FieldTable *tableForRead(std::string_view alias) override;
    FieldTable *tableForWrite(std::string_view alias) override;
    FieldTable *payMonthArchive() override;
    // Closes the tables programs opened and forgets them, and closes the program files.
    void closeProgramResources() override;

    // TableCursors.
    std::string workAreaName(std::string_view upperName) override;
    TableCursor *cursor(std::string_view workArea) override;

private:
    BaseTable *tableOf(data::TableObject *object);
    data::TableObject *journalOf(const QString &name) const;

    data::TDMform &dm_;
    std::map<data::TableObject *, std::unique_ptr<BaseTable>> tables_;
};

// Opens the tables of the work areas that the module's OpenAll leaves closed (the natural
// persons, the staff schedule, the journals), each with its first tag. The language's own work
// table (WORK) stays closed until a program opens it. False when one cannot be opened (the
// module showed why).
bool OpenWorkAreaTables(data::TDMform &dm);

} // namespace lang
