/*
 * Turns typed text into a personnel number with SPRRAB left on that employee, telling blank text
 * apart from a number that finds nobody.
 */
#include "payroll/history/employee_lookup.h"

#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "data/lookups.h"

namespace payroll {

PayEntries::Selected LookUpEmployee(data::TDMform &dm, common::Messenger &messenger,
                                    const QString &tnText, bool withMessages, QObject *control,
                                    qint64 &tn)
{
    if (tnText.trimmed().isEmpty())
        return PayEntries::Selected::Empty;
    const qint64 typed = common::TextToInt(tnText);
    // Zero counts as no number and is refused before the search, so SPRRAB is not moved for it.
    if (typed == 0 || !data::FindSR(dm, typed)) {
        if (withMessages)
            messenger.ErrorBox(control,
                               QStringLiteral("Не найден табельный номер ") + tnText.trimmed());
        return PayEntries::Selected::NotFound;
    }
    tn = typed;
    return PayEntries::Selected::Found;
}

} // namespace payroll
