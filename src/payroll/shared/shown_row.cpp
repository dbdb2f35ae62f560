#include "payroll/shared/shown_row.h"

namespace payroll {

void ShownRow::take(xbase::Table &t, uint32_t recNo)
{
    clear();
    if (recNo == 0)
        return;
    t.goTo(recNo);
    if (t.eof())
        return;
    recNo_ = recNo;
    bytes_ = std::string(t.record());
}

void ShownRow::retake(const xbase::Table &t)
{
    recNo_ = t.recno();
    bytes_ = std::string(t.record());
}

void ShownRow::clear()
{
    recNo_ = 0;
    bytes_.clear();
}

ShownRow::Now ShownRow::editShown(xbase::Table &t) const
{
    if (recNo_ == 0)
        return Now::Deleted;
    t.goTo(recNo_);
    if (t.eof())
        return Now::Deleted;
    t.edit();
    Now now = Now::Same;
    if (t.isDeleted())
        now = Now::Deleted;
    else if (t.record() != bytes_)
        now = Now::Changed;
    if (now != Now::Same)
        t.cancel();
    return now;
}

QString ShownRow::DeletedText()
{
    return QStringLiteral("Запись удалена другим пользователем.\n"
                          "Введенное не записано: записать его можно только новой записью.");
}

QString ShownRow::ChangedText()
{
    return QStringLiteral("Запись изменена другим пользователем.\n"
                          "Введенное не записано; в списке запись такая, какой она стала. "
                          "Записать введенное поверх нее - еще раз \"Записать\".");
}

} // namespace payroll
