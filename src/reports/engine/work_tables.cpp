#include "reports/engine/work_tables.h"

#include "reports/engine/pay_types.h"
#include "reports/engine/report_columns.h"
#include "reports/engine/run_context.h"
#include "reports/engine/work_files.h"

#include "data/data_module.h"
#include "data/table_fields.h"
#include "xbase/table.h"

#include <algorithm>

namespace reports {

namespace {

constexpr int kWorkFileAttempts = 11;

} // namespace

bool WorkTables::isOpen() const
{
    return ctx_.dm.TableWork.isOpen();
}

bool WorkTables::CreateWorkTable(const RunLayout &layout, const SortList &sortList)
{
    data::TDMform &dm = ctx_.dm;
    layout_ = &layout;
    fileName_.clear();
    sortExpression_.clear();
    dm.CloseTable(dm.TableWork);
    dm.CloseTable(dm.TableWork1);
    if (columns_.ColumnCount() == 0 && IsAlgorithm(ctx_.def))
        return true;
    sortExpression_ = reports::SortExpression(sortList, ctx_.SortIndex, columns_, layout);

    std::vector<data::StrucDbf> fields;
    for (int i = 0; i < columns_.ColumnCount(); ++i) {
        const WorkField &f = layout.fields[size_t(i)];
        const RunColumn &c = columns_.entries[size_t(i)];
        if (f.badType)
            dm.messenger().ErrorBox(nullptr, c.Name + QStringLiteral(" \"") + c.Type +
                                                 QStringLiteral("\", Неверный тип поля"));
        fields.push_back(
            {f.name, QString(QLatin1Char(f.type)), quint16(f.len), quint16(f.dec), {}});
    }
    fields.push_back({QStringLiteral("COLOR"), QStringLiteral("N"), 10, 0, {}});
    colorField_ = columns_.ColumnCount();

    const auto makeTags = [&](xbase::Table &t) {
        if (!sortExpression_.isEmpty())
            t.createTag("Work1", sortExpression_.toStdString(), ctx_.Descending);
        if (!layout.GroupExpression.isEmpty()) {
            t.createTag("Work2", layout.GroupExpression.toStdString());
            t.setOrder("Work2");
        }
        // The table is this run's own: rows are written in batches, not one by one.
        t.setWriteBehind(true);
    };
    QString name;
    for (int n = 0; n < kWorkFileAttempts; ++n) {
        name = QStringLiteral("Sp%1_%2").arg(ctx_.RunFileKey).arg(n);
        if (!RemoveWorkFiles(dm, name))
            continue; // the file of an earlier run is held: the next name
        if (!CreateWorkFile(dm, dm.TableWork, name, fields, makeTags))
            return false;
        fileName_ = name;
        break;
    }
    if (fileName_.isEmpty()) {
        dm.messenger().ErrorBox(nullptr, CannotCreateText(name));
        return false;
    }
    if (columns_.PayTypeColumnCount > 0 && !payTypes_.CreateTable(layout)) {
        dm.CloseTable(dm.TableWork);
        return false;
    }
    return true;
}

void WorkTables::storeFieldValue(int i, const lang::Value &value, bool sumNumbers)
{
    xbase::Table &t = *ctx_.dm.TableWork.get();
    const WorkField &f = layout_->fields[size_t(i)];
    if (sumNumbers && f.type == 'N' && value.isNumeric())
        t.setNumber(i, t.number(i) + value.toNumber());
    else
        StoreValue(t, i, f, value);
}

bool WorkTables::isGroupColumn(int i) const
{
    const std::vector<int> &g = layout_->groupColumns;
    return std::find(g.begin(), g.end(), i) != g.end();
}

QString WorkTables::groupKeyOfValues(std::vector<lang::Value> &values)
{
    values.assign(size_t(columns_.ColumnCount()), lang::Value());
    QString key;
    for (int g : layout_->groupColumns) {
        values[size_t(g)] = columns_.FormulaValue(g);
        key += KeyText(layout_->fields[size_t(g)], values[size_t(g)]);
    }
    return key;
}

// Puts the work table on the group's row: the row found by its key, or a new one.
bool WorkTables::seekGroup(const QString &key)
{
    xbase::Table &t = *ctx_.dm.TableWork.get();
    t.setOrder("Work2");
    if (t.seek(key.toStdString(), data::detail::seekExact(true))) {
        t.edit();
        return true;
    }
    t.append();
    t.setNumber(colorField_, ctx_.dm.RowColor);
    return false;
}

// The REC columns of a row of the kinds "SR" and "SPI": text fields get the column's text
// (its case and text-line rules applied), the others the value itself.
void WorkTables::storeEmployeeColumns()
{
    xbase::Table &t = *ctx_.dm.TableWork.get();
    for (int i = 0; i < columns_.RecColumnCount; ++i) {
        const RunColumn &c = columns_.entries[size_t(i)];
        if (c.isPayTypeBreakdown())
            continue;
        const lang::Value v = columns_.ColumnValue(i, ValueMode::Raw, false);
        const WorkField &f = layout_->fields[size_t(i)];
        if (f.type == 'C' || f.type == 'M')
            StoreValue(t, i, f, lang::Value::fromQString(columns_.ValueText(i, v, ValueMode::Raw)));
        else
            StoreValue(t, i, f, v);
    }
}

bool WorkTables::StoreWorkRow()
{
    if (!isOpen() || !layout_)
        return true;
    xbase::Table &t = *ctx_.dm.TableWork.get();
    QString payKey;
    switch (ctx_.kind) {
    case ReportKind::SR:
    case ReportKind::SPI: {
        const uint32_t recno = t.append();
        t.setNumber(colorField_, ctx_.dm.RowColor);
        storeEmployeeColumns();
        payKey = layout_->groupColumns.empty() ? PayTypeBreakdown::RowKey(int(recno))
                                               : WorkRowPayGroupKey();
        break;
    }
    case ReportKind::SUM: {
        std::vector<lang::Value> values;
        payKey = groupKeyOfValues(values);
        seekGroup(payKey);
        for (int i = 0; i < columns_.RecColumnCount; ++i) {
            const RunColumn &c = columns_.entries[size_t(i)];
            if (c.isPayTypeBreakdown())
                continue;
            storeFieldValue(i, isGroupColumn(i) ? values[size_t(i)] : columns_.FormulaValue(i),
                            c.Sum == 1);
        }
        break;
    }
    default:
        return true;
    }
    // A sum line shown as a column ("SUM") keeps its group's amount in the row as well.
    for (int i = columns_.RecColumnCount; i < columns_.ColumnCount(); ++i) {
        const lang::Value v = columns_.AccumulateSumLine(i);
        if (columns_.isVisible(i) && v.isNumeric())
            storeFieldValue(i, v, true);
    }
    if (columns_.PayTypeColumnCount > 0)
        payTypes_.CollectEmployeePayTypes(payKey);
    t.post();
    return true;
}

void WorkTables::StorePayRecord()
{
    if (!isOpen() || !layout_)
        return;
    xbase::Table &t = *ctx_.dm.TableWork.get();
    std::vector<lang::Value> values(size_t(columns_.ColumnCount()));
    QString payKey;
    if (!layout_->groupColumns.empty()) {
        payKey = groupKeyOfValues(values);
        seekGroup(payKey);
    } else {
        payKey = PayTypeBreakdown::RowKey(int(t.append()));
        t.setNumber(colorField_, ctx_.dm.RowColor);
    }
    for (int i = 0; i < columns_.ColumnCount(); ++i) {
        const RunColumn &c = columns_.entries[size_t(i)];
        if (!c.hasOneLetterType())
            continue;
        storeFieldValue(i, isGroupColumn(i) ? values[size_t(i)] : columns_.FormulaValue(i),
                        c.Sum == 1);
    }
    t.post();
    if (columns_.PayTypeColumnCount > 0) {
        const xbase::Table &record = *ctx_.dm.PayRecordTable->get();
        const int vop = int(data::detail::numberOf(record, "VOP"));
        const double amount = data::detail::numberOf(record, "SM");
        payTypes_.AddPayTypeSum(payKey, vop, amount);
        payTypes_.AddPayTypeGrandTotal(vop, amount);
    }
}

QString WorkTables::WorkRowGroupValue() const
{
    const xbase::Table &t = *ctx_.dm.TableWork.get();
    QString value;
    for (int i = 0; i < columns_.VisibleColumnCount; ++i)
        if (columns_.entries[size_t(i)].KeyItog == 1)
            value += QString::fromStdString(t.text(i)).trimmed();
    return value;
}

QString WorkTables::WorkRowPayGroupKey() const
{
    const xbase::Table &t = *ctx_.dm.TableWork.get();
    if (layout_->groupColumns.empty())
        return PayTypeBreakdown::RowKey(int(t.recno()));
    QString key;
    for (int g : layout_->groupColumns)
        key += KeyText(layout_->fields[size_t(g)], StoredValue(t, g));
    return key;
}

} // namespace reports
