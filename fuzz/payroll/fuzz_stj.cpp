// Any bytes given to the seniority file reader: a file is refused or read into periods whose
// dates are real and whose lines are named at most once when skipped; the periods written back
// read back as the same periods with the same calculation date.
#include "payroll/seniority/staj_periods.h"

#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    payroll::StajFile file;
    if (!payroll::ParseStajFile(bytes, file))
        return 0;
    for (const payroll::StajInterval &p : file.periods) {
        check(p.start.isValid() && p.end.isValid());
        (void)payroll::IntervalText(p);
    }
    for (qsizetype i = 1; i < file.skippedLines.size(); ++i)
        check(file.skippedLines[i - 1] < file.skippedLines[i]);
    check(file.calculationDate.isEmpty() || file.calculationDate.size() == 10);

    payroll::StajFile again;
    check(
        payroll::ParseStajFile(payroll::StajFileBytes(file.calculationDate, file.periods), again));
    check(again.periods == file.periods);
    check(again.calculationDate == file.calculationDate);
    check(again.skippedLines.isEmpty());
    return 0;
}
