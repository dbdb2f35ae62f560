// The staff schedule: the staff units of MANTABLE (one per department and position pair, with
// the salary or tariff range, the number of units and the free units), their list in tag MT1
// order with the names of the department and position, and the writes of a unit: new, copy,
// edit and delete.
//
// MANTABLE is read and written on a cursor of this object's own. A new unit, a copy and an edit
// that would give a second unit of one pair are refused; the check and the write run under
// MANTABLE's header lock, so two workstations never add the same pair. Engine failures (a row
// locked by another workstation, a read-only file) are shown through the data module's
// messenger and nothing is written.
#pragma once

#include "data/data_module.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QObject;

namespace data {
class TableDisplayLookup;
}

namespace payroll {

struct StaffUnit
{
    uint32_t recNo = 0;
    int department = 0; // NC
    int position = 0;   // DOLJ
    int salaryKind = 0; // TTAR: 0 salary, 1 tariff rate
    double from = 0;    // OKL1
    double to = 0;      // OKL2
    double units = 0;   // KOLS
    double free = 0;    // FREES
};

// What the unit window starts with: mode 'n' a new unit in the current unit's department with
// no position, 1 unit and nothing free; 'c' and 'k' the current unit's values.
StaffUnit StartUnit(QChar mode, const StaffUnit &current);
// Free units never above the units nor below 0.
double ClampFree(double free, double units);

// Where a refused save points.
enum class UnitField
{
    None,
    Department,
    Position,
};

struct UnitSaveResult
{
    bool saved = false;
    uint32_t recNo = 0;
    UnitField field = UnitField::None;
};

class StaffSchedule
{
public:
    explicit StaffSchedule(data::TDMform &dm);
    ~StaffSchedule();
    StaffSchedule(const StaffSchedule &) = delete;
    StaffSchedule &operator=(const StaffSchedule &) = delete;

    // Opens MANTABLE; false when it cannot be opened (the message was shown).
    bool open();
    // The units in MT1 order (department, then position).
    std::vector<StaffUnit> units();
    // The unit of the row; recNo 0 when it cannot be read.
    StaffUnit unit(uint32_t recNo);
    // Names of the department and position codes ("NC" and "DOLJ" books), empty when missing.
    QString departmentName(int code) const;
    QString positionName(int code) const;

    // Writes the unit: mode 'k' the row unit.recNo, 'n' and 'c' a new row. Refused with nothing
    // written: "Не задано подразделение!", "Не указана должность!", "Такая штатная единица уже
    // есть!" (another unit has the pair); the callout points at `control` of the field.
    UnitSaveResult save(QChar mode, const StaffUnit &unit, QObject *departmentControl = nullptr,
                        QObject *positionControl = nullptr);
    // Deletes a unit without units left after the confirmation; a unit with units is refused.
    // The refusal and the question point at `control` moved by dx, dy (the grid's current row).
    // True when the row was deleted.
    bool remove(uint32_t recNo, QObject *control = nullptr, int dx = 0, int dy = 0);

private:
    bool failed(const std::exception &e, QObject *control = nullptr);
    xbase::Table &table() const { return *table_.get(); }

    data::TDMform &dm_;
    data::TableObject table_{QStringLiteral("TableManTablePr")};
    std::unique_ptr<data::TableDisplayLookup> names_;
};

} // namespace payroll

namespace payroll {

struct BookEntry;

// The entries of a reference book ("NC" departments, "DOLJ" positions) sorted by name, for the
// look-up boxes of a unit. Empty when the book is not declared or cannot be read (shown).
std::vector<BookEntry> UnitBookChoices(data::TDMform &dm, const QString &book);

} // namespace payroll
