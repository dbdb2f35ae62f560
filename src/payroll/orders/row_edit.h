// A row whose write failed is left as it was: its pending edit or append is given up, so the
// cursor can go on (the engine's message has been shown by the caller).
#pragma once

#include "xbase/table.h"

namespace payroll {

inline void DropEdit(xbase::Table *t) noexcept
{
    try {
        if (t && t->isOpen() && t->state() != xbase::Table::State::Browse)
            t->cancel();
    } catch (...) {
    }
}

} // namespace payroll
