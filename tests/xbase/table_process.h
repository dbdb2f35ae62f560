// The helper workstation process of the sharing and crash tests (see table_helper.cpp).
#pragma once

#include "child_process.h"

#include <string>

namespace tabletest {

class HelperProcess : public testproc::LineSession
{
public:
    HelperProcess() : LineSession(std::string(MARDIAN_BINARY_DIR) + "/bin/xbase_table_helper") {}
};

} // namespace tabletest
