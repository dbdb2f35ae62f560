#include "lang/payroll/pay_repeated_numbers.h"

#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/table_fields.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

#include <algorithm>
#include <map>

namespace lang {

namespace {

// "записи 1 и 26", "записи 1, 5 и 26".
QString recordsText(const std::vector<uint32_t> &recNos)
{
    QString text = QStringLiteral("записи ");
    for (size_t i = 0; i < recNos.size(); ++i) {
        if (i > 0)
            text += i + 1 == recNos.size() ? QStringLiteral(" и ") : QStringLiteral(", ");
        text += QString::number(recNos[i]);
    }
    return text;
}

} // namespace

std::vector<RepeatedNumber> RepeatedPersonnelNumbers(data::TDMform &dm)
{
    data::detail::ScratchTable t(dm, "SPRRAB", "");
    const int tn = t.isOpen() ? t->fieldIndex("TN") : -1;
    if (tn < 0)
        return {};
    const int folder = t->fieldIndex("IS_FOLDER");
    std::map<qint64, std::vector<uint32_t>> rows;
    xbase::Table::ReadHold hold(*t); // one look at the file for the walk, not one per row
    for (t->goTop(); !t->eof(); t->skip()) {
        if (folder >= 0 && t->number(folder) == 1)
            continue;
        if (const qint64 n = qint64(t->number(tn)); n != 0)
            rows[n].push_back(t->recno());
    }
    std::vector<RepeatedNumber> repeated;
    for (auto &[n, recNos] : rows)
        if (recNos.size() > 1)
            repeated.push_back({n, std::move(recNos)});
    return repeated;
}

std::vector<uint32_t> RowsOfPersonnelNumber(xbase::Table &sr, qint64 tn)
{
    if (tn == 0)
        return {};
    xbase::KeyWalk walk;
    walk.tag = "SR_1";
    walk.low = walk.high = data::detail::str(tn, 6).toStdString();
    std::vector<uint32_t> recNos = sr.walkKeys(walk);
    std::sort(recNos.begin(), recNos.end());
    return recNos;
}

QString RepeatedNumbersText(const std::vector<RepeatedNumber> &repeated)
{
    QStringList lines;
    for (const RepeatedNumber &r : repeated)
        lines << QStringLiteral("Табельный номер ") + QString::number(r.tn) +
                     QStringLiteral(" повторяется в справочнике сотрудников (") +
                     recordsText(r.recNos) + QLatin1Char(')');
    return lines.join(QLatin1Char('\n'));
}

QString MainCalculationRefusal(const std::vector<RepeatedNumber> &repeated)
{
    return QStringLiteral("Основной расчет зарплаты не выполнен!!!\n") +
           RepeatedNumbersText(repeated);
}

} // namespace lang
