// What a window that opened a record window offers so that the row saved there comes back to
// it: the list window refreshes and stands on the row. Only the window that asked is told, so
// no other list moves and the current employee stays the one the user chose.
#pragma once

namespace gui {

class RecordCaller
{
public:
    virtual ~RecordCaller() = default;
    // The record window saved the row of that record number in the caller's table.
    virtual void RecordSaved(int recNo) = 0;
};

} // namespace gui
