// Fields a month closing copies and clears.
//
// The employee fields come from the field dictionary (STRUC rows of kind "SR"): those flagged
// ARCHIV are copied into the employee's ARCHIV row of the closed month, those flagged CLEAR
// ("Очищать при закрытии месяца") are emptied for the new month. Pay rows are copied between
// tables of the pay-row layout (ZARVX, ZARARC, ZARVED and the new month's table) by field name.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace data {
class TDMform;
}
namespace xbase {
class Table;
}

namespace payroll {

// One field as the dictionary describes it.
struct DictionaryField
{
    QString name; // upper case, trimmed
    QString type; // "C", "N", "D", "L", "M"
    int length = 0;
    int decimals = 0;
};

struct FlaggedFields
{
    std::vector<DictionaryField> archived; // ARCHIV set, in dictionary order
    std::vector<DictionaryField> cleared;  // CLEAR set
};

// The employee fields flagged in STRUC (opened on the module's TableSRC, tag SRC_1, walked in the
// scope "SR" and left without a scope). Throws xbase::Error.
FlaggedFields ReadFlaggedFields(data::TDMform &dm);

// Values copied from fields of one table into fields of another, each by name: as bytes when
// both fields have the same type and size, else by value in the target's type (a memo as its
// text), so no value is cut or turned into another one on the way.
class FieldCopy
{
public:
    // The fields named, each of which both tables have; a name one of them lacks is skipped.
    FieldCopy(const xbase::Table &from, const xbase::Table &to,
              const std::vector<std::string> &names);
    // Every field the tables share by name, except those in `except`.
    static FieldCopy Shared(const xbase::Table &from, const xbase::Table &to,
                            const std::vector<std::string> &except = {});

    // Copies into the target's row, which is being edited or appended.
    void apply(const xbase::Table &from, xbase::Table &to) const;
    size_t size() const { return fields_.size(); }

private:
    FieldCopy() = default;
    void add(const xbase::Table &from, const xbase::Table &to, int source, int target);

    struct Pair
    {
        int source, target;
        bool raw;
        char type; // the target's
    };
    std::vector<Pair> fields_;
};

// Empties the field in the row being edited: blank text, 0, the empty date, false, an empty memo.
void ClearField(xbase::Table &table, int field);

} // namespace payroll
