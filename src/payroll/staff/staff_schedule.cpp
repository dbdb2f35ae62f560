/*
 * Reads and writes staff units through one MANTABLE cursor that the methods of StaffSchedule
 * share, so each of them positions it anew. open must come first: without it the lists and names
 * are empty and a save does nothing. A save checks the codes, then seeks the pair and writes the
 * row under one header lock. Engine errors end in failed, which shows them and answers false.
 */
#include "payroll/staff/staff_schedule.h"

#include "payroll/books/reference_book.h"
#include "payroll/orders/row_edit.h"

#include "data/display_texts.h"
#include "data/lookups.h"
#include "data/table_fields.h"

#include <algorithm>

namespace payroll {

using namespace data::detail;

namespace {

StaffUnit readUnit(const xbase::Table &t)
{
    StaffUnit u;
    u.recNo = t.recno();
    u.department = int(intOf(t, "NC"));
    u.position = int(intOf(t, "DOLJ"));
    u.salaryKind = int(intOf(t, "TTAR"));
    u.from = numberOf(t, "OKL1");
    u.to = numberOf(t, "OKL2");
    u.units = numberOf(t, "KOLS");
    u.free = numberOf(t, "FREES");
    return u;
}

// The row must already be in Edit or Append, and the caller posts it. Free units are clamped here
// as well, so no caller can store more free units than units.
void writeUnit(xbase::Table &t, const StaffUnit &u)
{
    t.setNumber(fieldOf(t, "NC"), u.department);
    t.setNumber(fieldOf(t, "DOLJ"), u.position);
    t.setNumber(fieldOf(t, "TTAR"), u.salaryKind);
    t.setNumber(fieldOf(t, "OKL1"), u.from);
    t.setNumber(fieldOf(t, "OKL2"), u.to);
    t.setNumber(fieldOf(t, "KOLS"), u.units);
    t.setNumber(fieldOf(t, "FREES"), ClampFree(u.free, u.units));
}

// Both codes have a fixed width of five, so department 1 with position 23 cannot give the same key
// as 12 with 3.
QString unitKey(int department, int position)
{
    return str(department, 5) + str(position, 5);
}

} // namespace

StaffUnit StartUnit(QChar mode, const StaffUnit &current)
{
    if (mode == QLatin1Char('k') || mode == QLatin1Char('c'))
        return current;
    StaffUnit u;
    u.department = current.department;
    u.units = 1;
    return u;
}

// The upper bound is applied first and 0 last: 3 free of 2 units gives 2, and -1 gives 0. Negative
// units also end at 0.
double ClampFree(double free, double units)
{
    return std::max(0.0, std::min(free, units));
}

StaffSchedule::StaffSchedule(data::TDMform &dm) : dm_(dm) {}

StaffSchedule::~StaffSchedule()
{
    dm_.CloseTable(table_);
}

bool StaffSchedule::failed(const std::exception &e, QObject *control)
{
    dm_.messenger().ErrorBox(control, errorText(e));
    return false;
}

bool StaffSchedule::open()
{
    if (!names_)
        names_ = std::make_unique<data::TableDisplayLookup>(dm_);
    return openBase(dm_, table_, "MANTABLE", "MT1");
}

// After an engine error the units read so far are returned, once the message was shown.
std::vector<StaffUnit> StaffSchedule::units()
{
    std::vector<StaffUnit> out;
    if (!table_.isOpen())
        return out;
    try {
        for (table().goTop(); !table().eof(); table().skip())
            out.push_back(readUnit(table()));
    } catch (const std::exception &e) {
        failed(e);
    }
    return out;
}

StaffUnit StaffSchedule::unit(uint32_t recNo)
{
    if (!table_.isOpen() || recNo == 0)
        return {};
    try {
        table().goTo(recNo);
        if (!table().eof() && !table().isDeleted())
            return readUnit(table());
    } catch (const std::exception &e) {
        failed(e);
    }
    return {};
}

QString StaffSchedule::departmentName(int code) const
{
    return names_ ? data::TableGetSprav(QStringLiteral("NC"), code, *names_) : QString();
}

QString StaffSchedule::positionName(int code) const
{
    return names_ ? data::TableGetSprav(QStringLiteral("DOLJ"), code, *names_) : QString();
}

UnitSaveResult StaffSchedule::save(QChar mode, const StaffUnit &unit, QObject *departmentControl,
                                   QObject *positionControl)
{
    UnitSaveResult r;
    common::Messenger &m = dm_.messenger();
    if (unit.department == 0) {
        m.ErrorBox(departmentControl, QStringLiteral("Не задано подразделение!"));
        r.field = UnitField::Department;
        return r;
    }
    if (unit.position == 0) {
        m.ErrorBox(positionControl, QStringLiteral("Не указана должность!"));
        r.field = UnitField::Position;
        return r;
    }
    if (!table_.isOpen())
        return r;
    const bool editing = mode == QLatin1Char('k');
    // Set under the lock but reported after it, so the header lock is not held while a message
    // waits for the user.
    bool duplicate = false;
    try {
        xbase::Table &t = table();
        t.withHeaderLock([&] {
            // An edit that keeps its pair finds its own row, which is no duplicate: row 8 may be
            // saved over row 8, but not with the pair of row 3.
            if (seekKey(t, unitKey(unit.department, unit.position), seekExact(true)) &&
                (!editing || t.recno() != unit.recNo)) {
                duplicate = true;
                return;
            }
            if (editing) {
                // The seek above may have moved the cursor, so it goes back to the edited row
                // first.
                t.goTo(unit.recNo);
                t.edit();
            } else {
                t.append();
            }
            writeUnit(t, unit);
            t.post();
            r.recNo = t.recno();
            r.saved = true;
        });
    } catch (const std::exception &e) {
        // A failure may leave the row in Edit or Append; that is dropped before the message is
        // shown.
        DropEdit(table_.get());
        failed(e, departmentControl);
        return r;
    }
    if (duplicate) {
        m.ErrorBox(departmentControl, QStringLiteral("Такая штатная единица уже есть!"));
        r.field = UnitField::Department;
    }
    return r;
}

bool StaffSchedule::remove(uint32_t recNo, QObject *control, int dx, int dy)
{
    // The row is read again, so the test below uses the units stored now and not those of the
    // caller's list.
    const StaffUnit u = unit(recNo);
    if (u.recNo == 0)
        return false;
    common::Messenger &m = dm_.messenger();
    if (u.units > 0) {
        m.ErrorBox(control,
                   QStringLiteral("Можно удалить запись в штатном расписании только в том случае, "
                                  "\nесли количество штатных единиц = 0"),
                   dx, dy);
        return false;
    }
    if (!m.ConfirmBox(control, QStringLiteral("Подтвердите удаление записи в штатном расписании!"),
                      dx, dy))
        return false;
    try {
        // The row is sought again after the question, since other reads through this object move
        // the same cursor.
        table().goTo(recNo);
        table().remove();
    } catch (const std::exception &e) {
        return failed(e, control);
    }
    return true;
}

} // namespace payroll

namespace payroll {

std::vector<BookEntry> UnitBookChoices(data::TDMform &dm, const QString &book)
{
    std::vector<BookEntry> out;
    // 0 means that the book is not declared, and the list then stays empty, as it does when the
    // header or the book cannot be read.
    const int sysfile = data::FindSprOne(dm, book);
    BookHeader header;
    if (sysfile == 0 || !ReadBookHeader(dm, sysfile, header))
        return out;
    ReferenceBook books(dm);
    if (!books.open(header))
        return out;
    books.setOrder(BookOrder::Name);
    for (const uint32_t recNo : books.rows()) {
        BookEntry e = books.entry(recNo);
        if (e.recNo != 0)
            out.push_back(e);
    }
    return out;
}

} // namespace payroll
