// The list of files that bind function bodies to table rows: one line per file.
#include "lang/function_bodies.h"

namespace lang {

void registerAllBodies(BodyTable &t)
{
    registerStdCoreFunctions(t);
    registerStdLibraryFunctions(t);
    registerLang4Functions(t);
    registerPayrollFunctions(t);
    registerReportTableFunctions(t);
}

} // namespace lang
