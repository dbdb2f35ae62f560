// Selection conditions: the employee condition's lines, then the accrual condition's lines
// between "<CondisionInfo>" and "<\Condision>".
#include "reports/definitions/text_formats.h"
#include "reports/definitions/text_writing.h"

#include "common/codepage_text.h"
#include "common/text_routines.h"

namespace reports {

namespace {

QString joined(const QStringList &lines, ConditionMode mode)
{
    if (mode == ConditionMode::Edit)
        return JoinMemoLines(lines);
    QStringList parts;
    for (const QString &line : lines)
        parts << QLatin1Char('(') + line + QLatin1Char(')');
    return parts.join(QStringLiteral(" and "));
}

} // namespace

Conditions LoadConditions(const QString &text, ConditionMode mode)
{
    QStringList employee, accrual;
    bool inAccrual = false;
    for (const QString &line : SplitMemoLines(text)) {
        if (common::TrimText(line).isEmpty())
            continue;
        const QString upper = common::AnsiUpperCase(line);
        if (upper == QLatin1String("<CONDISIONINFO>"))
            inAccrual = true;
        else if (upper == QLatin1String("<ENDCONDISION>") ||
                 upper == QLatin1String("<\\CONDISION>"))
            inAccrual = false;
        else
            (inAccrual ? accrual : employee) << line;
    }
    return {joined(employee, mode), joined(accrual, mode)};
}

WrittenText ConditionText(const Conditions &conditions)
{
    WrittenText out;
    const QStringList employee = detail::NonBlankLines(conditions.employee);
    const QStringList accrual = detail::NonBlankLines(conditions.accrual);
    const std::pair<const char *, const QStringList *> parts[] = {
        {"условии отбора сотрудников", &employee},
        {"условии отбора начислений", &accrual},
    };
    for (const auto &[where, lines] : parts)
        for (const QString &line : *lines)
            if (detail::IsConditionMark(line)) {
                out.error = QStringLiteral("Нельзя сохранить условия: строка «%1» в %2 совпадает "
                                           "со служебной меткой текста условий. Измените эту "
                                           "строку.")
                                .arg(line, QString::fromUtf8(where));
                return out;
            }
    out.text = JoinMemoLines(employee + QStringList{QStringLiteral("<CondisionInfo>")} + accrual +
                             QStringList{QStringLiteral("<\\Condision>")});
    return out;
}

} // namespace reports
