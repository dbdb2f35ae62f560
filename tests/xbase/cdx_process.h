// The helper workstation of the index tests (cdx_helper.cpp) as a child process: one command
// line in, one answer line out.
#pragma once

#include "child_process.h"

#include <string>

namespace cdxtest {

class Station : public testproc::LineSession
{
public:
    Station() : LineSession(std::string(MARDIAN_BINARY_DIR) + "/bin/xbase_cdx_helper") {}

    // The record number of an "ok N" answer, or -1.
    long askRecno(const std::string &command)
    {
        std::string a = ask(command);
        return a.rfind("ok ", 0) == 0 ? std::stol(a.substr(3)) : -1;
    }
};

} // namespace cdxtest
