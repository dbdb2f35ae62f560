#include "lists/record/dates_timesheet.h"

#include "lists/record/record_form.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/table_fields.h"
#include "lang/payroll/cal_calendar.h"
#include "xbase/table.h"

#include <QStringList>

#include <cmath>

namespace lists {
namespace {

bool is(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A date field of the current row; invalid when blank or when the table lacks the field.
QDate dateOf(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    const int32_t jdn = i >= 0 ? t.date(i) : 0;
    return jdn > 0 ? QDate::fromJulianDay(jdn) : QDate();
}

double numberOf(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i >= 0 ? t.number(i) : 0;
}

bool inPayMonth(const std::optional<QDate> &date)
{
    return date && date->isValid() && *date >= common::PayMonthBound(QStringLiteral("min")) &&
           *date <= common::PayMonthBound(QStringLiteral("max"));
}

// Whether an end changed in this save and lies in the pay month now or did before it.
bool endTouched(const std::optional<QDate> &now, const std::optional<QDate> &before, bool isNew)
{
    if (!now || (!isNew && before && *before == *now))
        return false;
    return inPayMonth(now) || (!isNew && inPayMonth(before));
}

QString endText(const char *name, const std::optional<QDate> &date)
{
    return QString::fromUtf8(name) + QLatin1Char(' ') +
           (date->isValid() ? common::ShortDateText(*date) : QStringLiteral("(снята)"));
}

// "декабрь 2025 года".
QString monthText(const QDate &month)
{
    return common::MonthName(month.month()).toLower() + QLatin1Char(' ') +
           QString::number(month.year()) + QStringLiteral(" года");
}

QString hoursText(double hours)
{
    return common::FormatNumber(10, 2, QLatin1Char('.'), hours, false);
}

// "1003 Морозова Елена Андреевна" of the employee's row.
QString employeeText(const xbase::Table &sr, qint64 tn)
{
    QStringList name{QString::number(tn)};
    for (const char *field : {"FAM", "IMIA", "OTCH"})
        if (const int i = sr.fieldIndex(field); i >= 0)
            name << QString::fromStdString(sr.text(i));
    return name.join(QLatin1Char(' ')).simplified();
}

} // namespace

DatesTimesheet::DatesTimesheet(data::TDMform &dm, const RecordForm &form, data::TableObject &table)
    : dm_(dm), form_(form), table_(table)
{
    if (is(form.kind(), "SR"))
        source_ = Source::Card;
    else if (is(form.kind(), "KADRS") && form.subKind() == QStringLiteral("ПРИЕМ"))
        source_ = Source::Hiring;
    else if (is(form.kind(), "KADRS") && form.subKind() == QStringLiteral("УВОЛЬНЕНИЕ"))
        source_ = Source::Dismissal;
    if (source_ != Source::None && !form.isNew())
        before_ = readDates(form.args().recNo);
}

std::optional<DatesTimesheet::Dates> DatesTimesheet::readDates(int recNo) const
{
    if (recNo <= 0 || !table_.isOpen())
        return std::nullopt;
    try {
        xbase::Table &t = *table_.get();
        t.goTo(uint32_t(recNo));
        if (t.eof())
            return std::nullopt;
        Dates d;
        d.tn = std::llround(numberOf(t, "TN"));
        if (source_ == Source::Card) {
            d.hired = dateOf(t, "DATP");
            d.dismissed = dateOf(t, "DATU");
            return d;
        }
        // "Принят с" / "Уволен с": the order's date of the hiring or dismissal.
        (source_ == Source::Hiring ? d.hired : d.dismissed) = dateOf(t, "DAT1");
        return d;
    } catch (const std::exception &) {
        return std::nullopt; // a row that cannot be read changes no timesheet
    }
}

QString DatesTimesheet::changedEnds(const Dates &now) const
{
    const bool isNew = !before_ || before_->tn != now.tn;
    const std::optional<QDate> none;
    QStringList ends;
    if (endTouched(now.hired, isNew ? none : before_->hired, isNew))
        ends << endText("приема", now.hired);
    if (endTouched(now.dismissed, isNew ? none : before_->dismissed, isNew))
        ends << endText("увольнения", now.dismissed);
    if (ends.isEmpty())
        return {};
    return (ends.size() == 1 ? QStringLiteral("по дате ") : QStringLiteral("по датам ")) +
           ends.join(QStringLiteral(" и "));
}

void DatesTimesheet::Offer(QObject *sender, int recNo)
{
    if (source_ == Source::None)
        return;
    const std::optional<Dates> now = readDates(recNo);
    if (!now || now->tn <= 0)
        return;
    const QString ends = changedEnds(*now);
    if (ends.isEmpty())
        return;
    // The employee's row on a cursor of the save's own: no list's row moves.
    data::detail::ScratchTable sr(dm_, "SPRRAB", "SR_1");
    try {
        xbase::SeekOptions whole;
        whole.soft = false;
        whole.exact = false; // the whole key is given
        if (!sr.isOpen() || !sr->seek(common::IntToSpaceStr(now->tn, 6).toStdString(), whole))
            return;
        const QDate month = common::PayMonthBound(QStringLiteral("min"));
        const lang::DatesTimesheet rule = lang::TimesheetByDates(
            dm_, int(numberOf(*sr, "NKAL")), now->hired ? *now->hired : dateOf(*sr, "DATP"),
            now->dismissed ? *now->dismissed : dateOf(*sr, "DATU"), month);
        const int days = int(std::llround(numberOf(*sr, "DEN")));
        const double hours = numberOf(*sr, "CHAS");
        if (days == rule.days && std::llround(hours * 100) == std::llround(rule.hours * 100))
            return;
        const QString question =
            QStringLiteral("Заполнить табель сотрудника %1 за %2 %3?\n"
                           "Будет дней %4, часов %5 (в табеле дней %6, часов %7).")
                .arg(employeeText(*sr, now->tn), monthText(month), ends, QString::number(rule.days),
                     hoursText(rule.hours), QString::number(days), hoursText(hours));
        if (dm_.messenger().ConfirmBox(sender, question))
            write(*sr, rule);
    } catch (const std::exception &e) {
        // The record is saved; only its timesheet is not filled (a row another workstation
        // holds, a calendar missing).
        if (sr.isOpen() && sr->state() != xbase::Table::State::Browse)
            sr->cancel();
        dm_.messenger().ErrorBox(sender, QStringLiteral("Табель не заполнен: ") +
                                             QString::fromStdString(e.what()));
    }
}

void DatesTimesheet::write(xbase::Table &sr, const lang::DatesTimesheet &rule)
{
    using data::detail::fieldOf;
    sr.edit(); // locks the row and reads it again
    sr.setNumber(fieldOf(sr, "DEN"), rule.days);
    sr.setNumber(fieldOf(sr, "CHAS"), rule.hours);
    // The pay follows the timesheet: the employee is calculated again.
    sr.setLogical(fieldOf(sr, "NO_RAS"), false);
    sr.post();
}

} // namespace lists
