#include "reports/engine/pay_types.h"

#include "reports/engine/pay_record_walk.h"
#include "reports/engine/report_columns.h"
#include "reports/engine/run_layout.h"
#include "reports/engine/work_files.h"

#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/table_fields.h"
#include "xbase/table.h"

namespace reports {

namespace {

constexpr int kRowKeyWidth = 10;

QString codeKey(int vop)
{
    return common::PadLeft(QString::number(vop), 3);
}

} // namespace

void PayTypeBreakdown::Clear()
{
    codes_.clear();
    accrual_.clear();
    names_.clear();
    PayTypesAccrued.clear();
    PayTypesDeducted.clear();
}

bool PayTypeBreakdown::isOpen() const
{
    return ctx_.dm.TableWork1.isOpen();
}

QString PayTypeBreakdown::RowKey(int recno)
{
    return common::PadLeft(QString::number(recno), kRowKeyWidth);
}

QString PayTypeBreakdown::AllGroupsKey() const
{
    return QString(keyWidth_, QLatin1Char('#'));
}

bool PayTypeBreakdown::CreateTable(const RunLayout &layout)
{
    groupFields_.clear();
    for (int i : layout.groupColumns)
        groupFields_.emplace_back(layout.fields[size_t(i)].name,
                                  int(KeyText(layout.fields[size_t(i)], {}).size()));
    if (groupFields_.empty())
        groupFields_.emplace_back(QStringLiteral("ROWNO"), kRowKeyWidth);
    keyWidth_ = 0;
    std::vector<data::StrucDbf> fields;
    QString expression;
    for (const auto &[name, width] : groupFields_) {
        fields.push_back({name, QStringLiteral("C"), quint16(width), 0, {}});
        expression += name + QLatin1Char('+');
        keyWidth_ += width;
    }
    fields.push_back({QStringLiteral("VOP"), QStringLiteral("N"), 3, 0, {}});
    fields.push_back({QStringLiteral("SUM"), QStringLiteral("N"), 12, 2, {}});
    expression += QStringLiteral("str(VOP,3)");

    const QString name = QStringLiteral("SpR") + ctx_.RunFileKey;
    data::TDMform &dm = ctx_.dm;
    dm.CloseTable(dm.TableWork1);
    if (!RemoveWorkFiles(dm, name)) {
        dm.messenger().ErrorBox(nullptr, CannotCreateText(name));
        return false;
    }
    return CreateWorkFile(dm, dm.TableWork1, name, fields, [&](xbase::Table &t) {
        t.createTag("Work1", expression.toStdString());
        t.setOrder("Work1");
    });
}

void PayTypeBreakdown::CollectEmployeePayTypes(const QString &groupKey)
{
    WalkPeriodPayRecords(ctx_, MonthKeyOf(ctx_.PeriodFromKey), MonthKeyOf(ctx_.PeriodToKey), false,
                         [&](xbase::Table &t) {
                             if (!columns_.AccrualCondition())
                                 return;
                             const int vop = int(data::detail::numberOf(t, "VOP"));
                             const double amount = data::detail::numberOf(t, "SM");
                             AddPayTypeSum(groupKey, vop, amount);
                             AddPayTypeGrandTotal(vop, amount);
                         });
}

void PayTypeBreakdown::addToRow(const QString &groupKey, const std::vector<QString> &groupValues,
                                int vop, double amount)
{
    xbase::Table &t = *ctx_.dm.TableWork1.get();
    if (t.seek((groupKey + codeKey(vop)).toStdString(), data::detail::seekExact(true))) {
        t.edit();
    } else {
        t.append();
        for (size_t g = 0; g < groupFields_.size(); ++g)
            t.setText(int(g), groupValues[g].toStdString());
        t.setNumber(int(groupFields_.size()), vop);
    }
    const int sum = int(groupFields_.size()) + 1;
    t.setNumber(sum, t.number(sum) + amount);
    t.post();
}

void PayTypeBreakdown::AddPayTypeSum(const QString &groupKey, int vop, double amount)
{
    std::vector<QString> values;
    int at = 0;
    for (const auto &[name, width] : groupFields_) {
        values.push_back(groupKey.mid(at, width));
        at += width;
    }
    addToRow(groupKey, values, vop, amount);
    AddPayTypeCode(vop);
}

void PayTypeBreakdown::AddPayTypeGrandTotal(int vop, double amount)
{
    std::vector<QString> values;
    for (const auto &[name, width] : groupFields_)
        values.push_back(QString(width, QLatin1Char('#')));
    addToRow(AllGroupsKey(), values, vop, amount);
}

void PayTypeBreakdown::AddPayTypeCode(int vop)
{
    codes_.insert(vop);
}

QString PayTypeBreakdown::PayTypesAll() const
{
    QString list;
    for (int code : codes_)
        list += codeKey(code) + QLatin1Char(',');
    return list;
}

bool PayTypeBreakdown::isAccrual(int vop)
{
    auto it = accrual_.find(vop);
    if (it == accrual_.end())
        it = accrual_.emplace(vop, data::GetProp(ctx_.dm, vop, QStringLiteral("PVP"))).first;
    return it->second;
}

QString PayTypeBreakdown::nameOf(int vop)
{
    auto it = names_.find(vop);
    if (it == names_.end())
        it = names_.emplace(vop, data::NameVOP(ctx_.dm, vop, true)).first;
    return it->second;
}

void PayTypeBreakdown::SplitPayTypeCodes()
{
    PayTypesAccrued.clear();
    PayTypesDeducted.clear();
    for (int code : codes_)
        (isAccrual(code) ? PayTypesAccrued : PayTypesDeducted) += codeKey(code) + QLatin1Char(',');
    for (int i = 0; i < columns_.VisibleColumnCount; ++i) {
        RunColumn &c = columns_.entries[size_t(i)];
        if (c.Type == QLatin1String("SN"))
            c.PayTypeList = PayTypesAccrued;
        else if (c.Type == QLatin1String("SU"))
            c.PayTypeList = PayTypesDeducted;
        else if (c.Type == QLatin1String("SV"))
            c.PayTypeList = PayTypesAll();
    }
}

PayTypeCell PayTypeBreakdown::CellData(int column, const QString &scopeKey)
{
    PayTypeCell cell;
    if (!isOpen())
        return cell;
    const QString type = columns_.entries[size_t(column)].Type;
    xbase::Table &t = *ctx_.dm.TableWork1.get();
    const int vopField = int(groupFields_.size());
    t.setScope(scopeKey.toStdString(), scopeKey.toStdString());
    for (t.goTop(); !t.eof(); t.skip()) {
        PayTypeAmount a;
        a.code = int(t.number(vopField));
        a.amount = t.number(vopField + 1);
        a.accrual = isAccrual(a.code);
        (a.accrual ? cell.accrued : cell.deducted) += a.amount;
        const bool shown = type == QLatin1String("SV") ||
                           (type == QLatin1String("SN") && a.accrual) ||
                           (type == QLatin1String("SU") && !a.accrual);
        if (shown) {
            a.name = nameOf(a.code);
            cell.shown.push_back(a);
        }
    }
    t.clearScope();
    return cell;
}

} // namespace reports
