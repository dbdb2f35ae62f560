// The standard function library: every group of bodies in one registration call.
#include "lang/stdlib/stdlib_groups.h"

namespace lang {

void registerStdLibraryFunctions(BodyTable &t)
{
    registerStdNumberFunctions(t);
    registerStdTextFunctions(t);
    registerStdDateFunctions(t);
    registerStdBitFunctions(t);
    registerStdTableFunctions(t);
    registerStdFileFunctions(t);
    registerStdSystemFunctions(t);
}

} // namespace lang
