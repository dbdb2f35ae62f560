// Keys of an employee's archive rows: ARCHIV on ARC_1 str(TN,6)+MES and ZARARC on NK_1
// str(TN,6)+MES+str(VOP,3), months as "yyyymm"; and the record numbers of the rows under a key.
#pragma once

#include "common/dates.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

#include <QDate>
#include <QString>

#include <string>
#include <vector>

namespace payroll {

inline std::string TnKey(qint64 tn)
{
    return QStringLiteral("%1").arg(tn, 6).right(6).toStdString();
}

inline std::string VopKey(int vop)
{
    return QStringLiteral("%1").arg(vop, 3).right(3).toStdString();
}

inline std::string MonthKey(const QDate &month)
{
    return common::DateToKey(true, month).toStdString();
}

// Whether an archive month ("yyyymm") lies in the pay month's year. The calculation of the pay
// month reads the year's income, the tax already withheld and the deductions of those months,
// so a change of one of them has the employee calculated again.
inline bool InPayYear(const QString &month)
{
    return month.left(4) == common::CurrentPayMonth().left(4);
}

// The rows whose key on `tag` begins with `key`, in key order.
inline std::vector<uint32_t> RowsUnderKey(xbase::Table &t, const char *tag, const std::string &key)
{
    xbase::KeyWalk walk;
    walk.tag = tag;
    walk.low = walk.high = key;
    return t.walkKeys(walk);
}

} // namespace payroll
