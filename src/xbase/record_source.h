// What an xBase expression reads: the field layout and the bytes of the current record of a
// table, and other tables by alias. The table cursor implements it; tests implement it over a
// plain buffer. Evaluation never moves a cursor.
#pragma once

#include "xbase/codepage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

// One field of a table as stored in the header.
struct FieldInfo {
    std::string name; // upper case, at most 10 characters
    char type = 'C';  // C N F D L M G (I B Y T read only)
    int offset = 0;   // offset in the record, the delete flag being byte 0
    int length = 0;
    int decimals = 0;
};

class RecordSource
{
public:
    virtual ~RecordSource() = default;
    virtual const std::vector<FieldInfo> &fields() const = 0;
    // The current record, delete flag byte first; a blank record at EOF.
    virtual std::string_view record() const = 0;
    // The raw bytes of a memo field of the current record ("" when it has none).
    virtual std::string memo(int fieldIndex) const = 0;
    virtual uint32_t recno() const = 0;
    virtual bool deleted() const { return !record().empty() && record()[0] == '*'; }
    virtual CodePage codePage() const = 0;
};

// Resolves ALIAS in ALIAS->FIELD and ALIAS.FIELD; nullptr when the alias is unknown.
class AliasResolver
{
public:
    virtual ~AliasResolver() = default;
    virtual const RecordSource *resolve(std::string_view alias) const = 0;
};

} // namespace xbase
