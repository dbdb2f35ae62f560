// The month interval the interval dialog edits, without widgets: the year and month of each end,
// the presets, the coupling of the month lists, step buttons and year spinners, the text of the
// interval and the check against the pay month that "Установить" makes.
#pragma once

#include <QString>

namespace payroll {

class MonthInterval
{
public:
    // The year spinners' range.
    static constexpr int kFirstYear = 1970;
    static constexpr int kLastYear = 3000;

    // Each end from the first six characters of its key ("yyyymm" or "yyyymmdd"); `limit` is the
    // month key the end may not pass (the pay month), empty for none.
    MonthInterval(const QString &fromKey, const QString &toKey, const QString &limit);

    int fromYear() const { return fromYear_; }
    int fromMonth() const { return fromMonth_; }
    int toYear() const { return toYear_; }
    int toMonth() const { return toMonth_; }
    // "yyyymm" of each end.
    QString fromKey() const;
    QString toKey() const;

    // A month chosen in an end's list (which 1 the start, else the end): the other end follows
    // when the order would break.
    void setMonth(int which, int month);
    // An end's step buttons: n months on (or back), across years, pushing the other end along.
    void step(int which, int n);
    // An end's year spinner. Raising the start's year lifts the end's year to it; lowering the
    // end's year lowers the start's to it. The months are left as they are, so a start after the
    // end within one year stays: the user asked for those years.
    void setYear(int which, int year);
    // A preset of common::MonthPresetCaptions: both ends in the start's year.
    void choosePreset(int item);

    // The heading of the interval (common::PeriodText); empty while a year is below 1900.
    QString text() const;
    // Why "Установить" refuses the interval (the end after the limit), empty when it accepts.
    QString refusal() const;

private:
    void setKeys(const QString &from, const QString &to);

    int fromYear_ = kFirstYear;
    int fromMonth_ = 1;
    int toYear_ = kFirstYear;
    int toMonth_ = 1;
    QString limit_;
};

} // namespace payroll
