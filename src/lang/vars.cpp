#include "lang/vars.h"

#include "lang/lang_error.h"
#include "lang/text_format.h"

namespace lang {

TVars *CurrentVars = nullptr;

TVars::TVars()
{
    static uint64_t next = 0;
    serial_ = ++next;
}

TVars::~TVars()
{
    if (CurrentVars == this)
        CurrentVars = nullptr;
}

int TVars::Add(const QString &name, const Value &value)
{
    return AddBytes(toCp1251(name), value);
}

int TVars::AddBytes(std::string_view cp1251Name, const Value &value)
{
    items_.push_back({upperCp1251(cp1251Name), value});
    return int(items_.size()) - 1;
}

int TVars::IndexOf(const QString &name) const
{
    return IndexOfBytes(toCp1251(name));
}

int TVars::IndexOfBytes(std::string_view cp1251Name) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].name == cp1251Name)
            return int(i);
    return -1;
}

int TVars::SetVar(const QString &name, const Value &value)
{
    return SetVarBytes(toCp1251(name), value);
}

int TVars::SetVarBytes(std::string_view cp1251Name, const Value &value)
{
    std::string upper = upperCp1251(cp1251Name);
    int index = IndexOfBytes(upper);
    if (index >= 0) {
        items_[size_t(index)].value = value;
        return index;
    }
    items_.push_back({std::move(upper), value});
    return int(items_.size()) - 1;
}

void TVars::check(int index) const
{
    if (index < 0 || index >= Count())
        throw ERunError(QStringLiteral("Индекс списка вне границ (%1)").arg(index), "EListError");
}

void TVars::SetValue(int index, const Value &value)
{
    check(index);
    items_[size_t(index)].value = value;
}

Value TVars::GetValue(int index) const
{
    check(index);
    return items_[size_t(index)].value;
}

QString TVars::GetName(int index) const
{
    return fromCp1251(GetNameBytes(index));
}

const std::string &TVars::GetNameBytes(int index) const
{
    check(index);
    return items_[size_t(index)].name;
}

void CopyVars(const TVars &from, TVars &to)
{
    for (int i = 0; i < from.Count(); ++i)
        to.AddBytes(from.GetNameBytes(i), from.GetValue(i));
}

} // namespace lang
