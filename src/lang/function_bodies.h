// Registration of function bodies. Each group of functions lives in a file of its own with one
// registration function listed in function_bodies.cpp; registering a name that is not in the
// table, or twice, stops the program at start-up (a programming error, not a user's).
#pragma once

#include "lang/function_table.h"

namespace lang {

class BodyTable
{
public:
    BodyTable(std::vector<TFunction> &standard, std::vector<TFunction> &payroll)
        : standard_(standard), payroll_(payroll)
    {
    }
    // Binds the body to every row of that table whose name is `utf8Name`.
    void standard(const char *utf8Name, FunctionBody body);
    void payroll(const char *utf8Name, FunctionBody body);

private:
    std::vector<TFunction> &standard_;
    std::vector<TFunction> &payroll_;
};

// Calls every registration function below (function_bodies.cpp).
void registerAllBodies(BodyTable &t);

// One per file of bodies.
void registerStdCoreFunctions(BodyTable &t);
// The standard function library (stdlib_register.cpp).
void registerStdLibraryFunctions(BodyTable &t);
// Calendars, HR orders and names, tables and files of algorithms (hr_register.cpp).
void registerLang4Functions(BodyTable &t);
// Pay rows, sums, the period and the result matrix (pay_register.cpp).
void registerPayrollFunctions(BodyTable &t);
// The report-table functions and SETCOLORROW (report_table_functions.cpp).
void registerReportTableFunctions(BodyTable &t);

// Filled tables (rows only, no bodies); the data lives in std_function_table.cpp and
// payroll_function_table.cpp.
std::vector<TFunction> makeStdFunctionRows();
TFunction makeRow(const char *utf8Name, const char *utf8Alias, uint16_t category, uint16_t minArgs,
                  uint16_t maxArgs, const char *description, bool builder);
std::vector<TFunction> makeUserFunctionRows();

} // namespace lang
