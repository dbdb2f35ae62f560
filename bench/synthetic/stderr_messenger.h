// What a benchmark shows of the program's messages: the first few on stderr. A benchmark has
// nobody to answer them, and a fault repeated for every row would bury the figures.
#pragma once

#include "common/messenger.h"

#include <cstdio>

namespace payrollbench {

struct StderrMessenger : common::Messenger
{
    int shown = 0;
    common::DialogResult show(const common::MessageRequest &m) override
    {
        if (++shown <= 3)
            std::fprintf(stderr, "message: %s\n", m.text.toUtf8().constData());
        return common::DialogResult::Ok;
    }
};

} // namespace payrollbench
