// One table of the data module as programs of the language see it: the fields of its current
// record (lang::FieldTable) and its own cursor (lang::TableCursor).
//
// It stands on the data module's table object, not on the engine table, because the module
// closes and reopens its objects (month closing, restore, the program tables); whatever the
// object holds at the moment of a call is what the call reaches. A closed object gives a clear
// error instead of touching anything.
#pragma once

#include "lang/stdlib/stdlib_tables.h"
#include "lang/tables/work_areas.h"

#include <QString>

#include <string>
#include <vector>

namespace data {
class TDMform;
class TableObject;
} // namespace data

namespace xbase {
class Table;
}

namespace lang {

class BaseTable : public FieldTable, public TableCursor
{
public:
    BaseTable(data::TDMform &dm, data::TableObject &object);

    data::TableObject &object() const { return object_; }

    // FieldTable. Names are CP1251 as the program wrote them; found without regard to case.
    bool isPayMonthTable() const override;
    Value readField(std::string_view field) override;
    void writeField(std::string_view field, const Value &value) override;

    // TableCursor.
    bool eof() override;
    bool bof() override;
    void skip(int32_t n) override;
    void goTop() override;
    void goBottom() override;
    void goTo(int32_t recNo) override;
    int32_t recNo() override;
    int32_t recCount() override;
    int32_t appendBlank() override;
    bool seek(std::string_view key, std::string_view tag) override;

private:
    // The open engine table; throws when the object is closed.
    xbase::Table &open() const;
    int fieldIndex(const xbase::Table &table, std::string_view field) const;
    // The name a message shows: the work area's table name, "JUR<n>" or the object's file.
    QString displayName() const;

    data::TDMform &dm_;
    data::TableObject &object_;
    // The places of the Latin-named fields a program read, while the object holds the same
    // table with the same fields.
    struct KnownField
    {
        std::string name; // as the program wrote it
        int index;
    };
    mutable const xbase::Table *knownTable_ = nullptr;
    mutable const void *knownLayout_ = nullptr;
    mutable std::vector<KnownField> known_;
};

} // namespace lang
