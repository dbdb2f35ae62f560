// The payroll functions of calendars, HR orders and names, and tables and files of algorithms:
// every group in one registration call.
#include "lang/function_bodies.h"

namespace lang {

void registerCalendarFunctions(BodyTable &t);
void registerOrderFunctions(BodyTable &t);
void registerKladrFunctions(BodyTable &t);
void registerNameFunctions(BodyTable &t);
void registerCheckFunctions(BodyTable &t);
void registerTableFileFunctions(BodyTable &t);
void registerPfListFunctions(BodyTable &t);

void registerLang4Functions(BodyTable &t)
{
    registerCalendarFunctions(t);
    registerOrderFunctions(t);
    registerKladrFunctions(t);
    registerNameFunctions(t);
    registerCheckFunctions(t);
    registerTableFileFunctions(t);
    registerPfListFunctions(t);
}

} // namespace lang
