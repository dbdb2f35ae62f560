// The keys and the text of saved parameter values (no table here).
#include "reports/definitions/saved_parms.h"

#include "reports/definitions/text_formats.h"
#include "reports/definitions/text_writing.h"

#include "common/key_value.h"
#include "common/text_routines.h"

namespace reports {

QString ReportKey(bool algorithm, qint64 number)
{
    return (algorithm ? QStringLiteral("r") : QStringLiteral("o")) +
           common::PadLeft(QString::number(number), 5);
}

QString EmployeeReportKey(const QString &key, int tn)
{
    return key + common::PadLeft(QString::number(tn), 6);
}

WrittenText SavedParmsText(const std::vector<SavedParm> &parms)
{
    WrittenText out;
    QStringList lines;
    for (size_t i = 0; i < parms.size(); ++i) {
        const SavedParm &p = parms[i];
        out.error = detail::LineBreakRefusal(
            detail::NamedEntry(QStringLiteral("значение параметра"), int(i) + 1, p.name),
            {{"Name", &p.name}, {"Value", &p.value}});
        if (!out.ok())
            return out;
        lines << common::KeyValueWriter(QStringLiteral(","))
                     .add(QStringLiteral("Name"), p.name)
                     .addQuoted(QStringLiteral("Value"), p.value)
                     .line();
    }
    out.text = JoinMemoLines(lines);
    return out;
}

QString SavedParmValue(const QString &text, const QString &name)
{
    for (const QString &line : SplitMemoLines(text)) {
        const QString lineName =
            common::TrimText(common::GetKeyValue(line, QStringLiteral("Name")));
        if (lineName == name)
            return common::TrimText(common::GetKeyValue(line, QStringLiteral("Value")));
    }
    return {};
}

} // namespace reports
