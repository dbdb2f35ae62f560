// The engine's read-ahead on a table for one loop (the driving table's walk, the read-back of
// the work table), off again however the loop ends.
#pragma once

#include "xbase/table.h"

namespace reports {

class ReadAhead
{
public:
    explicit ReadAhead(xbase::Table &t) : t_(t) { t_.setReadAhead(true); }
    ~ReadAhead() { t_.setReadAhead(false); }
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

private:
    xbase::Table &t_;
};

} // namespace reports
