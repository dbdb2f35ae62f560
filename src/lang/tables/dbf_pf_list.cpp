// The PF list and its functions PFADD, PFCOUNT and PFGET.
#include "lang/tables/dbf_pf_list.h"

#include "lang/function_bodies.h"

#include <QString>

namespace lang {

int32_t PfList::add(const Value &name, double sumStr, double sumNak, double limit)
{
    for (ListPf &e : entries_)
        if (compareValues(e.Name, name) == 0 && e.Count < limit) {
            ++e.Count;
            e.SumStr += sumStr;
            e.SumNak += sumNak;
            return e.Number;
        }
    ListPf entry;
    entry.Name = name;
    entry.Count = 1;
    entry.Number = count() + 1;
    entry.SumStr = sumStr;
    entry.SumNak = sumNak;
    auto pos = entries_.end();
    while (pos != entries_.begin() && compareValues(name, (pos - 1)->Name) < 0)
        --pos;
    entries_.insert(pos, entry);
    return entry.Number;
}

const ListPf *PfList::at(int32_t n) const
{
    return n >= 1 && n <= count() ? &entries_[size_t(n - 1)] : nullptr;
}

PfList &programPfList(const void *analyzer)
{
    static PfList list;
    static const void *owner = nullptr;
    if (analyzer != owner) {
        list.clear();
        owner = analyzer;
    }
    return list;
}

namespace {

Value pfAddBody(CallContext &c)
{
    PfList &list = programPfList(c.analyzer);
    return Value::integer(list.add(Value::text(c.arg(0).toText()), c.arg(1).toNumber(),
                                   c.arg(2).toNumber(), c.arg(3).toNumber()));
}

Value pfCountBody(CallContext &c)
{
    return Value::integer(programPfList(c.analyzer).count());
}

Value pfGetBody(CallContext &c)
{
    const ListPf *e = c.argc >= 2 ? programPfList(c.analyzer).at(c.arg(0).toInteger()) : nullptr;
    if (!e)
        return Value::text("");
    const QString property = QString::fromStdString(c.arg(1).toText()).trimmed().toUpper();
    if (property == QLatin1String("ID"))
        return e->Name;
    if (property == QLatin1String("COUNT"))
        return Value::integer(e->Count);
    if (property == QLatin1String("NUMBER"))
        return Value::integer(e->Number);
    if (property == QLatin1String("SUMSTR"))
        return Value::number(e->SumStr);
    if (property == QLatin1String("SUMNAK"))
        return Value::number(e->SumNak);
    return Value::text("");
}

} // namespace

void registerPfListFunctions(BodyTable &t)
{
    t.payroll("PFADD", pfAddBody);
    t.payroll("PFCOUNT", pfCountBody);
    t.payroll("PFGET", pfGetBody);
}

} // namespace lang
