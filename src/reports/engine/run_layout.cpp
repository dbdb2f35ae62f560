#include "reports/engine/run_layout.h"

#include "reports/definitions/definition_record.h"
#include "reports/engine/report_columns.h"

namespace reports {

namespace {

void describeHeadingGroups(ReportColumns &columns)
{
    for (RunColumn &c : columns.entries)
        c.NoGroupCaption = c.GroupSpan = 0;
    if (!columns.HeadingGroups)
        return;
    int first = -1;
    QString caption;
    for (int n = 0; n < columns.RecColumnCount; ++n) {
        RunColumn &c = columns.entries[size_t(n)];
        const QString group = c.Group.trimmed();
        if (group.isEmpty()) {
            c.NoGroupCaption = 1;
            first = -1;
        } else if (first >= 0 && group == caption) {
            ++columns.entries[size_t(first)].GroupSpan;
        } else {
            first = n;
            caption = group;
        }
    }
}

} // namespace

int RunLayout::groupKeyWidth() const
{
    int width = 0;
    for (int i : groupColumns)
        width += KeyText(fields[size_t(i)], {}).size();
    return width;
}

RunLayout DescribeColumns(ReportColumns &columns, ReportKind kind)
{
    RunLayout layout;
    for (int i = 0; i < columns.ColumnCount(); ++i)
        layout.fields.push_back(WorkFieldOf(columns.entries[size_t(i)], i, kind));
    for (int n = 0; n < columns.RecColumnCount; ++n) {
        const RunColumn &c = columns.entries[size_t(n)];
        if (c.KeyGroup == 1) {
            ++layout.GroupKeyCount;
            const QString part = GroupKeyPart(layout.fields[size_t(n)]);
            if (!part.isEmpty()) {
                if (!layout.GroupExpression.isEmpty())
                    layout.GroupExpression += QLatin1Char('+');
                layout.GroupExpression += part;
                layout.groupColumns.push_back(n);
            }
        }
        if (c.SumPage == 1 && layout.SheetTotalColumnCount++ == 0)
            layout.FirstSheetTotalColumn = n;
        if (c.SumReport == 1 && layout.ReportTotalColumnCount++ == 0)
            layout.FirstReportTotalColumn = n;
    }
    describeHeadingGroups(columns);
    return layout;
}

SortList FillSortList(const ReportDefinition &def, const ReportColumns &columns)
{
    SortList list;
    const ReportKind kind = KindOf(def.ID_OT);
    if (kind == ReportKind::SR || kind == ReportKind::DOC || kind == ReportKind::SPI) {
        list.entries << kOrderByTn << kOrderByName;
        list.BuiltInOrderCount = 2;
    }
    if (kind == ReportKind::SR || kind == ReportKind::SUM || kind == ReportKind::SRS ||
        kind == ReportKind::SPI) {
        list.descentShown = true;
        for (int n = 0; n < columns.RecColumnCount; ++n)
            if (columns.entries[size_t(n)].Sort == 1)
                list.entries << columns.entries[size_t(n)].Name;
        const QStringList combinations = def.DOPSORT.split(QLatin1Char(';'));
        for (const QString &combination : combinations) {
            const int built = int(list.entries.size());
            QStringList names;
            for (const QString &position : combination.split(QLatin1Char(','))) {
                bool ok = false;
                const int p = position.trimmed().toInt(&ok);
                if (ok && p >= 1 && p <= built)
                    names << list.entries[p - 1];
            }
            if (!names.isEmpty())
                list.entries << names.join(QLatin1Char(';'));
        }
    }
    if (def.SORT >= 0 && def.SORT < list.entries.size())
        list.selected = def.SORT;
    else if (!list.entries.isEmpty())
        list.selected = 0;
    return list;
}

QString SortExpression(const SortList &list, int index, const ReportColumns &columns,
                       const RunLayout &layout)
{
    if (index < list.BuiltInOrderCount || index >= list.entries.size())
        return {};
    QString expression;
    for (const QString &name : list.entries[index].split(QLatin1Char(';'))) {
        const QString wanted = name.trimmed();
        for (int i = 0; i < columns.ColumnCount(); ++i) {
            if (columns.entries[size_t(i)].Name != wanted)
                continue;
            const QString part = SortKeyPart(layout.fields[size_t(i)]);
            if (!part.isEmpty())
                expression += (expression.isEmpty() ? QString() : QStringLiteral("+")) + part;
            break;
        }
    }
    return expression;
}

} // namespace reports
