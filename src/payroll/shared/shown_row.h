// A correction writes into the row its window showed, or not at all. Another workstation may have
// deleted or changed the row since the window read it: written blindly, the correction would go
// into a deleted record (and vanish) or overwrite a change nobody saw. The window keeps the
// record as it read it when the correction began; the write compares it, under the record's
// lock, with the record as it is now, and refuses with a message while they differ. What was
// typed stays with the window: after "changed" the row as it is now becomes the one shown, so
// saving again writes over it knowingly; after "deleted" only a new row can take it.
#pragma once

#include "xbase/table.h"

#include <QString>

#include <cstdint>
#include <string>

namespace payroll {

class ShownRow
{
public:
    enum class Now
    {
        Same,
        Deleted, // deleted, or no longer in the table
        Changed,
    };

    // The record as the cursor reads it now (nothing when it is past the end).
    void take(xbase::Table &t, uint32_t recNo);
    // The record the cursor holds: after the window's own write, what it wrote is what it shows.
    void retake(const xbase::Table &t);
    void clear();
    uint32_t recNo() const { return recNo_; }

    // Puts the cursor on the row in Edit (locked and read again) and compares. Same: the edit
    // goes on; otherwise the edit is given up and the cursor is in Browse. Throws what edit()
    // throws (a row held by another workstation).
    Now editShown(xbase::Table &t) const;

    // The refusals, for the messenger.
    static QString DeletedText();
    static QString ChangedText();
    static QString TextOf(Now now) { return now == Now::Deleted ? DeletedText() : ChangedText(); }

private:
    uint32_t recNo_ = 0;
    std::string bytes_; // delete flag first
};

} // namespace payroll
