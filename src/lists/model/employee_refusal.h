// A write refused on an employee's record (held by another workstation, a value the table does
// not take): the message names the employee, so that the user knows whose data stayed as it was.
#pragma once

#include <QString>

namespace lists {

inline QString EmployeeRefusal(const QString &tn, const QString &fio, const QString &reason)
{
    return QStringLiteral("Табельный %1 %2\r%3").arg(tn.trimmed(), fio.trimmed(), reason);
}

} // namespace lists
