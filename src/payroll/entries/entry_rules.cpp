#include "payroll/entries/entry_rules.h"

#include "common/numbers.h"
#include "data/data_module.h"
#include "data/lookups.h"

namespace payroll {

namespace {

// A text field of the table object's current row, trimmed; empty when it cannot be read.
QString currentText(data::TableObject &object, const char *field)
{
    xbase::Table *t = object.get();
    if (!t)
        return {};
    try {
        const int i = t->fieldIndex(field);
        if (i < 0 || t->eof() || t->bof())
            return {};
        return QString::fromStdString(t->text(i)).trimmed();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

VopCheck CheckVop(data::TDMform &dm, const QString &vopText)
{
    VopCheck check;
    if (vopText.trimmed().isEmpty())
        return check;
    const int vop = int(common::TextToInt(vopText));
    check.name = data::NameVOP(dm, vop, false);
    check.known = data::FindVop(dm, vop);
    return check;
}

QString VopCostCode(data::TDMform &dm, const QString &vopText)
{
    if (!CheckVop(dm, vopText).known)
        return {};
    return currentText(dm.TableVOP, "ZT");
}

std::optional<QString> DefaultCostCode(data::TDMform &dm, const QString &employeeZt,
                                       const QString &vopText)
{
    if (employeeZt.trimmed().isEmpty())
        return std::nullopt;
    const QString typeZt = VopCostCode(dm, vopText);
    return typeZt.isEmpty() ? employeeZt.trimmed() : typeZt;
}

QString EmployeeCostCode(data::TDMform &dm)
{
    return currentText(dm.TableSR, "ZT");
}

QString NoVopMessage()
{
    return QStringLiteral("Не выбран вид оплаты");
}

} // namespace payroll
