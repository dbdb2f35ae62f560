// The payroll functions of pay rows, sums, the period and the result matrix: every group in one
// registration call.
#include "lang/function_bodies.h"
#include "lang/payroll/pay_functions.h"

namespace lang {

void registerPayRecordFunctions(BodyTable &t);
void registerPaySumFunctions(BodyTable &t);
void registerPayNavigationFunctions(BodyTable &t);
void registerPayMatrixFunctions(BodyTable &t);

void registerPayrollFunctions(BodyTable &t)
{
    registerPayRecordFunctions(t);
    registerPaySumFunctions(t);
    registerPayNavigationFunctions(t);
    registerPayMatrixFunctions(t);
}

} // namespace lang
