// What a window that opened a picker list offers so that the list can fill it: the natural-
// persons picker copies the chosen person's fields into the caller's controls named like them.
// The caller knows its own controls (text, date, numeric and button edits take the field's
// text, check boxes its logical value, look-up boxes the key the text names); the list only hands
// over the row. The record window implements it.
#pragma once

#include <QString>

#include <vector>

namespace gui {

// One field of the chosen row: its name in capitals, its type letter (C, N, D, L, M) and its
// stored text (numbers and dates as the engine writes them, logicals "T" or "F").
struct PickedField
{
    QString name;
    QChar type;
    QString text;
};

class PickerCaller
{
public:
    virtual ~PickerCaller() = default;
    // Fills every control of the window named like one of the fields; the others stay.
    virtual void FillCallerForm(const std::vector<PickedField> &fields) = 0;
};

} // namespace gui
