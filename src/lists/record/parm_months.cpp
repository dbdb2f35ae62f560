/*
 * Works out the month menu from a yyyymm key and finds or creates the parameter row of a month;
 * MonthRow reports its own exceptions and answers 0.
 */
#include "lists/record/parm_months.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "data/record_services.h"
#include "data/table_fields.h"
#include "data/table_object.h"
#include "xbase/table.h"

namespace lists {

QStringList MonthMenuCaptions(const QString &payMonth)
{
    QStringList captions{QStringLiteral("Расчетный месяц")};
    for (int i = 1; i < 12; ++i)
        captions << common::DateToText(
            7, common::KeyToDate(MonthOfMenuItem(payMonth, i), QStringLiteral("min")));
    return captions;
}

QString MonthOfMenuItem(const QString &payMonth, int index)
{
    // Item 0 returns the key unchanged; with pay month 202402, item 3 goes back to 202311.
    return index == 0 ? payMonth : common::AddMonthsToKey(payMonth, -index);
}

bool CanGoForward(const QString &shown, const QString &payMonth)
{
    // Comparing texts orders the months because yyyymm has a fixed width: "202312" sorts before
    // "202401".
    return shown < payMonth;
}

int MonthRow(data::TDMform &dm, data::TableObject &parm, const QString &month)
{
    if (!parm.isOpen())
        return 0;
    try {
        xbase::Table &t = *parm.get();
        const auto seek = [&] {
            return data::detail::seekKey(t, month, data::detail::seekExact(false));
        };
        if (!seek()) {
            if (!data::CheckParm(dm, month))
                return 0;
            // The row another cursor appended: this one reads the table's count again.
            t.goTop();
            // The exception is caught below, so a row that still cannot be found is told in the
            // error box and gives 0.
            if (!seek())
                throw std::runtime_error("нет строки параметров за " + month.toStdString());
        }
        return int(t.recno());
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
        return 0;
    }
}

} // namespace lists
