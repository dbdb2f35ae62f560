// Per-operator marks of employees and departments.
#include "data/operator_marks.h"

#include "data/table_fields.h"

#include <algorithm>

namespace data {

using namespace detail;

namespace {

constexpr int kLastMarkPosition = 50;

QString departmentsKey()
{
    return padR(QStringLiteral("NC"), 15);
}

} // namespace

int MarkPosition(int userId)
{
    return std::clamp(userId + 1, 1, kLastMarkPosition);
}

bool HasMark(const QString &label, int userId)
{
    const int position = MarkPosition(userId);
    return label.size() >= position && label.at(position - 1) == QLatin1Char('*');
}

bool LabelTn(TDMform &dm, int userId)
{
    if (!dm.TableSR.isOpen() || dm.TableSR->eof())
        return false;
    try {
        return HasMark(textOf(*dm.TableSR.get(), "LABEL"), userId);
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, errorText(e));
        return false;
    }
}

bool LabelNc(TDMform &dm, int userId)
{
    if (!dm.TableSR.isOpen() || dm.TableSR->eof())
        return false;
    try {
        const qint64 department = intOf(*dm.TableSR.get(), "NC");
        if (!openBase(dm, dm.TableOne, "SPRONE", "ONE_1"))
            return false;
        xbase::Table &one = *dm.TableOne.get();
        return seekKey(one, departmentsKey() + str(department, 10)) &&
               HasMark(textOf(one, "LABEL"), userId);
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, errorText(e));
        return false;
    }
}

QString ListNc(TDMform &dm, int userId)
{
    ScratchTable one(dm, "SPRONE", "ONE_1");
    if (!one.isOpen())
        return {};
    QStringList codes;
    try {
        const std::string key = departmentsKey().toStdString();
        one->setScope(key, key);
        for (one->goTop(); !one->eof(); one->skip())
            if (HasMark(textOf(*one, "LABEL"), userId))
                codes << QString::number(intOf(*one, "NPP"));
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, errorText(e));
        return {};
    }
    return codes.join(QStringLiteral(", "));
}

} // namespace data
