// What the payroll functions keep between calls, process-wide like the rest of the language's
// run state: the range and record numbers of the last COUNTREC, the result matrix and the Excel
// cells a program queued. The report runner empties the matrix and the cells before a run.
#pragma once

#include "lang/payroll/pay_matrix.h"

#include <string>
#include <vector>

namespace lang {

struct PayRunState
{
    // Key range (CP1251) of the last COUNTREC, which ПЕРЕЙТИ walks again.
    std::string CountRecFrom;
    std::string CountRecTo;
    // Record numbers of that range in key order, each followed by ",".
    std::string CountRecList;

    ResultMatrix Matrix;
    std::vector<FillExcel> ExcelCells;
};

PayRunState &payRunState();

} // namespace lang
