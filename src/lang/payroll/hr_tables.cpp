// Table routines shared by the calendar, HR and table-file functions.
#include "lang/payroll/hr_tables.h"

#include "lang/lang_error.h"

#include <cmath>

namespace lang::hr {

bool seekExact(xbase::Table &t, const std::string &key)
{
    xbase::SeekOptions exact;
    exact.soft = false;
    exact.exact = true;
    return t.seek(key, exact);
}

KadrsCursor::KadrsCursor(data::TDMform &dm, const char *tag) : dm_(dm)
{
    openDbf(dm, object_, QStringLiteral("KADRS"), tag);
}

KadrsCursor::~KadrsCursor()
{
    if (object_.isOpen())
        dm_.CloseTable(object_);
}

void moveKadrsTo(data::TDMform &dm, uint32_t recno)
{
    if (!dm.TableKadrs.isOpen())
        openDbf(dm, dm.TableKadrs, QStringLiteral("KADRS"), "KD2");
    dm.TableKadrs->goTo(recno);
}

} // namespace lang::hr
