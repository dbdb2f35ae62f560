// Any bytes given as the line of a staff-change order's pending journal (WORK\StaffChange.
// pending, read by the start and by the next staff-change save): a line is refused or read into
// a record with a unit, a number and a valid date, and the record written back reads back the
// same.
#include "payroll/staff/staff_change_journal.h"

#include <QString>

#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool same(const payroll::StaffChangeRecord &a, const payroll::StaffChangeRecord &b)
{
    return a.unitRecNo == b.unitRecNo && a.department == b.department && a.position == b.position &&
           a.unitsBefore == b.unitsBefore && a.freeBefore == b.freeBefore &&
           a.unitsAfter == b.unitsAfter && a.freeAfter == b.freeAfter &&
           a.orderRecNo == b.orderRecNo && a.number == b.number && a.date == b.date;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<payroll::StaffChangeRecord> r = payroll::StaffChangeRecord::FromLine(line);
    if (!r)
        return 0;
    check(r->unitRecNo != 0 && !r->number.isEmpty() && r->date.isValid());
    const std::optional<payroll::StaffChangeRecord> again =
        payroll::StaffChangeRecord::FromLine(r->Line());
    check(again.has_value() && same(*again, *r));
    return 0;
}
