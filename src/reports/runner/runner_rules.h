// What the runner window decides without widgets: the period it opens on, the quick choices of
// its period button, the coupling of its year spinners, the run keys a definition offers, the
// key list ("Подразделение" gives the department book, "Табельный номер" the current employee)
// and the key filter a run applies to each employee, and the period keys a run reads back.
#pragma once

#include "common/month_presets.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace data {
class TDMform;
}

namespace reports {

struct ReportDefinition;

// ---- the period ----

// The two ends of a run's period: keys "yyyymm" (month mode) or "yyyymmdd", and the dates of the
// day-mode fields.
struct RunnerPeriod
{
    QString fromKey;
    QString toKey;
    QDate fromDate;
    QDate toDate;

    bool operator==(const RunnerPeriod &) const = default;
};

// The period the window opens on: with NOWDATE the pay month (its first and last day as dates);
// else DAT1 and DAT2 where stored (as day keys and dates); an end without a stored date keeps the
// pay month as key and today as date.
RunnerPeriod InitialPeriod(const ReportDefinition &def, const QString &payMonth,
                           const QDate &today);

// The items of the quick-choice menu, in order: four quarters, "Полугодие", "9 месяцев", "Год",
// then the twelve months.
const QStringList &QuickChoiceCaptions();
inline constexpr int kQuickChoiceCount = common::kMonthPresetCount;

// A quick choice in month mode: both ends in `year`. Item out of range: nothing changes.
void QuickMonthChoice(int item, int year, QString &fromKey, QString &toKey);
// A quick choice in day mode, in the year of `start`.
void QuickDayChoice(int item, QDate &from, QDate &to);

// The spinners' range.
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 5000;
// A year spinner of one end (which 1 the start, else the end) set to `year` (kept within the
// range): the other end's year follows when it would be on the wrong side, and the months are
// then kept in order as ShiftPeriod keeps them.
void SetPeriodYear(int which, int year, QString &fromKey, QString &toKey);
// A month list of one end set to `month`; the other end is pulled along when it must.
void SetPeriodMonth(int which, int month, QString &fromKey, QString &toKey);

// Day mode: a start after the end makes the end the start.
void KeepDayOrder(const QDate &from, QDate &to);

// The keys a run reads from the controls: month mode the year and month of each end ("yyyymm"),
// day mode the day key of each date ("yyyymmdd").
RunnerPeriod ReadPeriodKeys(bool dayMode, const QString &monthFrom, const QString &monthTo,
                            const QDate &dayFrom, const QDate &dayTo);

// ---- the run key ----

enum class KeyMode
{
    Enterprise = 0,
    Department = 1,
    Employee = 2,
};

inline const QString kKeyEnterprise = QStringLiteral("Предприятие");
inline const QString kKeyDepartment = QStringLiteral("Подразделение");
inline const QString kKeyEmployee = QStringLiteral("Табельный номер");

// The keys the definition offers, in this order: "Предприятие" (KEY_1), "Подразделение"
// (KEY_2), "Табельный номер" (KEY_3); "Предприятие" alone when none is set, and for the kind
// "SPI", whose rows are no employees.
QStringList KeyChoices(const ReportDefinition &def);
KeyMode KeyModeOf(const QString &keyText);

// An algorithm whose only offered key is "Табельный номер" runs for one employee alone; the
// runner then hides its order and options.
bool RunsForOneEmployee(bool algorithm, const QStringList &offeredKeys);

struct KeyItem
{
    QString text;
    qint64 value = 0;
    bool checked = false;

    bool operator==(const KeyItem &) const = default;
};

struct KeyList
{
    KeyMode mode = KeyMode::Enterprise;
    std::vector<KeyItem> items;

    bool operator==(const KeyList &) const = default;
};

// The list for a key: empty for "Предприятие"; the department book (SPRONE rows "NC" by name,
// value NPP, none checked); the current employee (TableSR's row: pFio, checked, value TN). A
// book that cannot be read gives an empty list after the data module's message.
KeyList FillKeyList(data::TDMform &dm, const QString &keyText);

// Whether an employee (department and personnel number) passes the key: every employee for the
// enterprise, else one whose department or number is a checked item's value.
bool PassesKeyFilter(const KeyList &keys, qint64 department, qint64 tn);
// The same for the current row of SPRRAB (TableSR).
bool PassesKeyFilter(const KeyList &keys, data::TDMform &dm);

} // namespace reports
