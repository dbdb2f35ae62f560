#include "lists/record/dates_timesheet.h"

#include "lists/record/record_form.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "data/record_services.h"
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

// The employee's row on a cursor of the save's own: no list's row moves.
class EmployeeRow
{
public:
    explicit EmployeeRow(data::TDMform &dm) : dm_(dm), object_(QStringLiteral("TableDatesSR")) {}
    ~EmployeeRow() { dm_.CloseTable(object_); }
    EmployeeRow(const EmployeeRow &) = delete;
    EmployeeRow &operator=(const EmployeeRow &) = delete;

    xbase::Table *find(qint64 tn)
    {
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("SPRRAB");
        r.tag = QStringLiteral("SR_1");
        if (!dm_.OpenApDBF(object_, r).ok())
            return nullptr;
        xbase::SeekOptions exact;
        exact.soft = false;
        exact.exact = false; // the whole key is given
        exact.showDeleted = false;
        const std::string key = QStringLiteral("%1").arg(tn, 6).right(6).toStdString();
        return object_->seek(key, exact) ? object_.get() : nullptr;
    }
    data::TableObject &object() { return object_; }

private:
    data::TDMform &dm_;
    data::TableObject object_;
};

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
    EmployeeRow employee(dm_);
    xbase::Table *sr = employee.find(now->tn);
    if (!sr)
        return;
    const QDate month = common::PayMonthBound(QStringLiteral("min"));
    const QDate hired = now->hired ? *now->hired : dateOf(*sr, "DATP");
    const QDate dismissed = now->dismissed ? *now->dismissed : dateOf(*sr, "DATU");
    const lang::DatesTimesheet rule =
        lang::TimesheetByDates(dm_, int(numberOf(*sr, "NKAL")), hired, dismissed, month);
    const int days = int(std::llround(numberOf(*sr, "DEN")));
    const double hours = numberOf(*sr, "CHAS");
    if (days == rule.days && std::llround(hours * 100) == std::llround(rule.hours * 100))
        return;

    const int den = sr->fieldIndex("DEN"), chas = sr->fieldIndex("CHAS");
    if (den < 0 || chas < 0)
        return;
    const QString name =
        QStringLiteral("%1 %2 %3")
            .arg(QString::fromStdString(sr->text(sr->fieldIndex("FAM"))).trimmed(),
                 QString::fromStdString(sr->text(sr->fieldIndex("IMIA"))).trimmed(),
                 QString::fromStdString(sr->text(sr->fieldIndex("OTCH"))).trimmed());
    const QString question = QStringLiteral("Заполнить табель сотрудника %1 %2 за %3 %4?\n"
                                            "Будет дней %5, часов %6 (в табеле дней %7, часов %8).")
                                 .arg(QString::number(now->tn), name.simplified(), monthText(month),
                                      ends, QString::number(rule.days), hoursText(rule.hours),
                                      QString::number(days), hoursText(hours));
    if (!dm_.messenger().ConfirmBox(sender, question))
        return;
    try {
        sr->edit();
        sr->setNumber(den, rule.days);
        sr->setNumber(chas, rule.hours);
        // The pay follows the timesheet: the employee is calculated again.
        data::CheckPer(dm_, employee.object(), false);
        sr->post();
    } catch (const std::exception &e) {
        if (sr->state() != xbase::Table::State::Browse)
            sr->cancel();
        dm_.messenger().ErrorBox(sender, QStringLiteral("Табель не заполнен: ") +
                                             QString::fromStdString(e.what()));
    }
}

} // namespace lists
