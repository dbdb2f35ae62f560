/*
 * Puts one number into one field of the SPRRAB rows that the operator's choice covers. Describe
 * takes the field's type and size from STRUC, and the caption, question and size check all work
 * from that description. Run then walks the table, posting record by record, so a cancel or an
 * error keeps what was already written and the closing message tells how many rows that is. For
 * DEN and CHAS the value is first cut down for employees not employed the whole pay month.
 */
#include "lists/window/timesheet_fill.h"

#include "lists/model/employee_refusal.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/progress_sink.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/table_fields.h"
#include "lang/payroll/cal_calendar.h"
#include "xbase/dbf_format.h"
#include "xbase/error.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lists {

namespace {

using namespace data::detail;

const QString kWindowCaption = QStringLiteral("Инициализация табельных данных");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// DEN and CHAS hold the days and hours worked in the pay month.
enum class Worked
{
    None,
    Days,
    Hours,
};

Worked workedOf(const FillField &field)
{
    if (field.stored.compare(QLatin1String("DEN"), Qt::CaseInsensitive) == 0)
        return Worked::Days;
    if (field.stored.compare(QLatin1String("CHAS"), Qt::CaseInsensitive) == 0)
        return Worked::Hours;
    return Worked::None;
}

// A negative field index (column absent) and an empty date both come out as an invalid QDate,
// which workedPart reads as "no such date".
QDate dateField(const xbase::Table &t, int field)
{
    const int32_t jdn = field < 0 ? 0 : t.date(field);
    return jdn == 0 ? QDate() : QDate::fromJulianDay(jdn);
}

// The days or hours an employee who is not employed the whole pay month gets of the value: none
// when he was dismissed before it, no more than the month closing's rule gives from his hiring
// to his dismissal otherwise. An employee of the whole month gets the value as typed (it may
// count days worked beyond the calendar's). Nothing when the value is none of the two.
std::optional<double> workedPart(data::TDMform &dm, const xbase::Table &t, Worked worked,
                                 double value)
{
    if (worked == Worked::None)
        return value;
    const QDate hired = dateField(t, t.fieldIndex("DATP"));
    const QDate dismissed = dateField(t, t.fieldIndex("DATU"));
    const QDate first = common::PayMonthBound(QStringLiteral("min"));
    const QDate last = first.addDays(first.daysInMonth() - 1);
    // Hiring on the first day or dismissal on the last still counts as the whole month, and a
    // missing date sets no bound on its side.
    if ((!hired.isValid() || hired <= first) && (!dismissed.isValid() || dismissed >= last))
        return value;
    const int calendar = t.fieldIndex("NKAL");
    const lang::DatesTimesheet part = lang::TimesheetByDates(
        dm, calendar < 0 ? 0 : int(t.number(calendar)), hired, dismissed, first);
    // Not the same as 0: Run skips the record and leaves its old value in place.
    if (!part.works)
        return std::nullopt;
    // The rule only lowers the value: with 12 days by the dates, a typed 22 becomes 12 and a typed
    // 10 stays 10.
    return std::min(value, worked == Worked::Days ? double(part.days) : part.hours);
}

QString fioOf(const xbase::Table &t)
{
    return trimmedTextOf(t, "FAM") + QLatin1Char(' ') + trimmedTextOf(t, "IMIA") +
           QLatin1Char(' ') + trimmedTextOf(t, "OTCH");
}

} // namespace

// The tests run from strictest to loosest: a group row is refused even when all departments are
// chosen, and the ticked list counts only when they are not. With nothing ticked, no row
// qualifies.
bool FillQualifies(const FillChoice &choice, bool group, bool yesRas, qint64 department)
{
    if (group)
        return false; // a group row holds no timesheet of its own
    if (choice.onlyCalculated && !yesRas)
        return false;
    if (choice.allDepartments)
        return true;
    return std::find(choice.ticked.begin(), choice.ticked.end(), department) != choice.ticked.end();
}

QString FillValueText(double value)
{
    // Whole numbers are written without a point or exponent, 8.0 as "8"; the 1e15 bound also keeps
    // the cast within qint64. Other values get 15 significant digits, which hides binary noise:
    // 0.1 + 0.2 gives "0.3".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

std::vector<FillDepartment> TimesheetFill::Departments()
{
    std::vector<FillDepartment> list;
    ScratchTable book(dm_, "SPRONE", "ONE_3");
    if (!book.isOpen())
        return list;
    try {
        xbase::Table &t = *book;
        // Both ends of the scope are the same key, padded to 15 so that a longer code beginning
        // with "NC" stays out.
        const std::string id = padR(QStringLiteral("NC"), 15).toStdString();
        t.setScope(id, id);
        const int npp = fieldOf(t, "NPP");
        const int name = fieldOf(t, "NAME");
        for (t.goTop(); !t.eof(); t.skip())
            list.push_back({QString::fromStdString(t.text(name)).trimmed(), qint64(t.number(npp))});
    } catch (const std::exception &e) {
        reportError(dm_, e);
        // A read broken off halfway gives no departments rather than part of them.
        list.clear();
    }
    return list;
}

FillField TimesheetFill::Describe(const QString &fieldName, bool readOnly)
{
    FillField f;
    f.name = fieldName.trimmed();
    // TN stays read-only whatever the caller passes.
    f.readOnly = readOnly || f.name.compare(QLatin1String("TN"), Qt::CaseInsensitive) == 0;
    ScratchTable struc(dm_, "STRUC", "SRC_2");
    if (!struc.isOpen())
        return f;
    try {
        xbase::Table &t = *struc;
        // The name is padded to FIELD_NAME's width, as the tag stores it: "DEN" never finds "DEN2".
        const int width = t.fields()[size_t(fieldOf(t, "FIELD_NAME"))].length;
        // The key is "SR" padded to 10, then the name in capitals. A miss returns with found false
        // and only name and readOnly filled in.
        if (!seekKey(t, padR(QStringLiteral("SR"), 10) + padR(f.name.toUpper(), width),
                     seekExact(false)))
            return f;
        f.found = true;
        f.stored = trimmedTextOf(t, "FIELD_NAME");
        f.caption = trimmedTextOf(t, "FIELD_MSG");
        const QString type = trimmedTextOf(t, "FIELD_TYPE").toUpper();
        f.type = type.isEmpty() ? QChar() : type[0];
        f.width = int(intOf(t, "FIELD_LEN"));
        f.decimals = int(intOf(t, "FIELD_DEC"));
    } catch (const std::exception &e) {
        reportError(dm_, e);
        // The error may come after found was set, with the type or size still unread; such a
        // description must not pass for a complete one.
        f.found = false;
    }
    return f;
}

// The order matters: a field that was not found has no caption, so its message falls back on the
// name asked for.
QString TimesheetFill::CaptionText(const FillField &field)
{
    if (!field.found)
        return QStringLiteral("Поле ") + quoted(field.name) + QStringLiteral(" не найдено");
    if (field.readOnly)
        return QStringLiteral("Поле ") + quoted(field.caption) +
               QStringLiteral(" в табеле только для чтения");
    if (!field.fillable())
        return QStringLiteral("Поле ") + quoted(field.caption) +
               QStringLiteral(" нельзя заполнить числом");
    return field.caption;
}

QString TimesheetFill::Question(const FillField &field, double value)
{
    // The value shown is the one typed; for DEN and CHAS, Run may write less for some employees.
    return QStringLiteral("Поле ") + quoted(field.caption) + QStringLiteral(" будет\r") +
           QStringLiteral("заполненно значением ") + quoted(FillValueText(value)) +
           QStringLiteral("\rХотите продолжить выполнение функции?");
}

// Returns an empty string when the value fits. A character field is measured by text length, so
// "123456" fails at width 6 - 1 = 5; other types go through a trial formatting, whose xbase::Error
// means no fit.
QString TimesheetFill::Unfit(const FillField &field, double value)
{
    const QString text = FillValueText(value);
    bool fits = true;
    if (field.type == QLatin1Char('C')) {
        fits = text.size() <= field.width;
    } else {
        try {
            xbase::formatNumber(value, field.width, field.decimals);
        } catch (const xbase::Error &) {
            fits = false;
        }
    }
    if (fits)
        return {};
    QString size = QStringLiteral("ширина поля %1").arg(field.width);
    if (field.decimals > 0)
        size += QStringLiteral(", знаков после точки %1").arg(field.decimals);
    return QStringLiteral("Значение ") + quoted(text) + QStringLiteral(" не помещается в поле ") +
           quoted(field.caption) + QStringLiteral(" (") + size + QLatin1Char(')');
}

TimesheetFill::Result TimesheetFill::Run(const FillField &field, double value,
                                         const FillChoice &choice, common::ProgressSink *progress)
{
    Result result;
    if (!field.fillable())
        return result;
    const std::string text = FillValueText(value).toStdString();
    ScratchTable people(dm_, "SPRRAB", "SR_1");
    if (!people.isOpen())
        return result;
    xbase::Table &t = *people;
    const common::ProgressTexts texts{kWindowCaption,
                                      kWindowCaption,
                                      QStringLiteral("Инициализация поля ") +
                                          quoted(field.caption) + QStringLiteral("..."),
                                      {}};
    QString stop;
    bool stopIsError = false;
    // Begun only after the early returns, so each begin meets the end below the try block.
    if (progress)
        progress->begin(texts);
    try {
        const int target = fieldOf(t, field.stored.toLatin1().constData());
        const int noRas = fieldOf(t, "NO_RAS");
        const int yesRas = fieldOf(t, "YES_RAS");
        const int department = fieldOf(t, "NC");
        // Looked up by fieldIndex because the column may be absent; the index is then negative and
        // no row counts as a group.
        const int folder = t.fieldIndex("IS_FOLDER");
        const Worked worked = workedOf(field);
        t.setReadAhead(true);
        const int count = int(t.countRows());
        if (progress) {
            progress->allowCancel();
            progress->setMaximum(count);
        }
        int n = 0;
        for (t.goTop(); !t.eof(); t.skip()) {
            if (progress) {
                // Counts rows walked, not rows written, to match the maximum taken from countRows.
                // Cancel is looked at between records, so it never interrupts an edit.
                progress->setPosition(++n);
                if (progress->cancelRequested()) {
                    stop = QStringLiteral("Инициализация прервана.");
                    break;
                }
            }
            const bool group = folder >= 0 && t.number(folder) == 1;
            if (!FillQualifies(choice, group, t.logical(yesRas), qint64(t.number(department))))
                continue;
            const std::optional<double> part = workedPart(dm_, t, worked, value);
            if (!part)
                continue;
            try {
                t.edit(); // locks the record and reads it again
                // The ready text serves when the value is unchanged; a lowered one is formatted
                // for this row.
                t.setText(target, *part == value ? text : FillValueText(*part).toStdString());
                // Changed timesheet data is calculated again only for an employee so marked.
                t.setLogical(noRas, false);
                t.post();
            } catch (const xbase::Error &e) {
                // When edit itself fails the table may still be in Browse with nothing to cancel;
                // after a failed setText or post the open edit has to be dropped.
                if (t.state() != xbase::Table::State::Browse)
                    t.cancel();
                stop = EmployeeRefusal(trimmedTextOf(t, "TN"), fioOf(t),
                                       QString::fromStdString(e.what()));
                stopIsError = true;
                break;
            }
            // Reached only after post, so a refused record is not counted: a refusal on the fourth
            // row to be written reports 3.
            ++result.written;
        }
        // Both a cancel and a refusal leave the loop with stop set, so only a walk to the end
        // counts as completed.
        result.completed = stop.isEmpty();
    } catch (const std::exception &e) {
        stop = QString::fromStdString(e.what());
        stopIsError = true;
    }
    // The progress is ended before any message box opens.
    if (progress)
        progress->end();
    if (!stop.isEmpty()) {
        const QString told =
            stop +
            QStringLiteral("\rЗаполнено записей: %1, остальные не изменены.").arg(result.written);
        if (stopIsError)
            dm_.messenger().ErrorBox(nullptr, told);
        else
            dm_.messenger().WarningBox(nullptr, told);
    }
    return result;
}

} // namespace lists
