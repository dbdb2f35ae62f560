// What a run works out from its columns once they are loaded, before the walk: the work-table
// field of every entry, the group key expression and the columns it is made of, the heading
// groups of the table (NoGroupCaption, GroupSpan) and the first column of each total kind.
// The order list of the runner window and the order expression of a chosen entry are here too.
#pragma once

#include "reports/engine/work_fields.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace reports {

class ReportColumns;
struct ReportDefinition;

struct RunLayout
{
    std::vector<WorkField> fields; // one per entry, in entry order

    // REC columns with KeyGroup, in column order; GroupExpression joins the parts of those
    // whose type gives one (groupColumns), with "+".
    int GroupKeyCount = 0;
    std::vector<int> groupColumns;
    QString GroupExpression;

    // The first REC column with SumPage (SumReport) and how many have it.
    int FirstSheetTotalColumn = 0;
    int SheetTotalColumnCount = 0;
    int FirstReportTotalColumn = 0;
    int ReportTotalColumnCount = 0;

    // The width of a group key: the sum of the group columns' key parts.
    int groupKeyWidth() const;
};

// The start-of-run description. Also sets NoGroupCaption and GroupSpan of the REC columns when
// the definition has heading groups: a column without Group has no group caption and ends the
// current group; a column whose trimmed Group equals the current group's caption adds one to
// the GroupSpan of the group's first column; any other caption starts a new group.
RunLayout DescribeColumns(ReportColumns &columns, ReportKind kind);

// The order list of the runner window ("Сортировка").
struct SortList
{
    QStringList entries;
    int BuiltInOrderCount = 0; // 2 when the list starts with the two built-in orders
    int selected = -1;         // the definition's SORT, or the first entry
    bool descentShown = false; // "По убыванию" offered
};

inline const QString kOrderByTn = QStringLiteral("Табельный номер");
inline const QString kOrderByName = QStringLiteral("Фамилия Имя Отчество");

// The kinds "SR", "DOC", "SPI" start with the two built-in orders; "SR", "SUM", "SRS", "SPI"
// offer the REC columns with Sort, then each DOPSORT combination: combinations separated by
// ';', each a ','-separated list of 1-based positions in the list built so far, whose names
// are joined by ';' into one entry (positions outside the list are skipped).
SortList FillSortList(const ReportDefinition &def, const ReportColumns &columns);

// The index expression of an order entry: the key parts of its names (split at ';') joined by
// "+", each part that of the first entry with that Name; a name no entry carries, and the
// built-in orders, give none. Empty for a built-in entry (index below BuiltInOrderCount).
QString SortExpression(const SortList &list, int index, const ReportColumns &columns,
                       const RunLayout &layout);

} // namespace reports
