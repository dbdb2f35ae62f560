/*
 * Holds a from-month and a to-month as four numbers and keeps them in range through every change.
 * Keys are split into year and month on the way in and rebuilt as fixed-width text on the way out.
 * Month choices and steps go out to common::ShiftPeriod as keys and come back through setKeys,
 * while year changes and presets set the numbers directly.
 */
#include "payroll/interval/month_interval.h"

#include "common/dates.h"
#include "common/month_presets.h"
#include "common/numbers.h"
#include "common/text_routines.h"

#include <algorithm>

namespace payroll {

namespace {

// Reads the first four characters and pulls the year into 1970 to 3000: "20240315" gives 2024,
// "19450101" gives 1970.
int yearOf(const QString &key)
{
    return std::clamp(int(common::TextToInt(key.left(4))), MonthInterval::kFirstYear,
                      MonthInterval::kLastYear);
}

// A month that is no month shows as January in the list.
int monthOf(const QString &key)
{
    const int month = int(common::TextToInt(key.mid(4, 2)));
    return month >= 1 && month <= 12 ? month : 1;
}

// Zero padding makes every key six characters, 2025 and 3 giving "202503", so comparing keys as
// text compares them by date. refusal depends on this.
QString keyOf(int year, int month)
{
    return common::IntToZeroStr(year, 4) + common::IntToZeroStr(month, 2);
}

} // namespace

MonthInterval::MonthInterval(const QString &fromKey, const QString &toKey, const QString &limit)
    : limit_(limit)
{
    setKeys(fromKey, toKey);
}

QString MonthInterval::fromKey() const
{
    return keyOf(fromYear_, fromMonth_);
}

QString MonthInterval::toKey() const
{
    return keyOf(toYear_, toMonth_);
}

// The ends are stored as given, without putting them in order. A year that a shift carried out of
// range is clamped here.
void MonthInterval::setKeys(const QString &from, const QString &to)
{
    fromYear_ = yearOf(from);
    fromMonth_ = monthOf(from);
    toYear_ = yearOf(to);
    toMonth_ = monthOf(to);
}

void MonthInterval::setMonth(int which, int month)
{
    month = std::clamp(month, 1, 12);
    QString from = which == 1 ? keyOf(fromYear_, month) : fromKey();
    QString to = which == 1 ? toKey() : keyOf(toYear_, month);
    // A shift of 0 months moves nothing by itself; the call is there to bring the other end along.
    common::ShiftPeriod(which, 0, from, to);
    setKeys(from, to);
}

void MonthInterval::step(int which, int n)
{
    QString from = fromKey();
    QString to = toKey();
    common::ShiftPeriod(which, n, from, to);
    setKeys(from, to);
}

// Only years are compared. With 2023-11 to 2024-02, raising the start's year to 2025 gives 2025-11
// to 2025-02.
void MonthInterval::setYear(int which, int year)
{
    year = std::clamp(year, kFirstYear, kLastYear);
    if (which == 1) {
        fromYear_ = year;
        toYear_ = std::max(toYear_, year);
    } else {
        toYear_ = year;
        fromYear_ = std::min(fromYear_, year);
    }
}

void MonthInterval::choosePreset(int item)
{
    const auto [first, last] = common::MonthPresetSpan(item);
    // A first month of 0 marks an item without a span, and the interval stays as it is.
    if (first == 0)
        return;
    toYear_ = fromYear_;
    fromMonth_ = first;
    toMonth_ = last;
}

QString MonthInterval::text() const
{
    if (fromYear_ < 1900 || toYear_ < 1900)
        return {};
    return common::PeriodText(fromKey(), toKey());
}

QString MonthInterval::refusal() const
{
    // The limit is inclusive: with "202503" an end of 2025-03 passes and 2025-04 is refused.
    if (limit_.isEmpty() || toKey() <= limit_)
        return {};
    return QStringLiteral("Дата не может быть больше, чем ") +
           common::DateToText(7, common::KeyToDate(limit_, QStringLiteral("min")));
}

} // namespace payroll
