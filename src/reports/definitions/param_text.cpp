// Run-time parameters: one key-value line a parameter.
#include "reports/definitions/text_formats.h"
#include "reports/definitions/text_writing.h"

#include "common/key_value.h"
#include "common/text_routines.h"

namespace reports {

ParamDefs LoadParamDefs(const QString &text)
{
    ParamDefs out;
    for (const QString &line : SplitMemoLines(text)) {
        if (common::TrimText(line).isEmpty())
            continue;
        out.params.emplace_back();
        LineRead read = ParseDefinitionLine(line, out.params.back());
        for (BadNumber &bad : read.badNumbers) {
            bad.entry = int(out.params.size());
            bad.entryName = out.params.back().Name;
            out.badNumbers.push_back(bad);
        }
    }
    return out;
}

QString LatinParamType(const QString &type)
{
    const QString t = type.trimmed().toUpper();
    if (t == QStringLiteral("С"))
        return QStringLiteral("C");
    if (t == QStringLiteral("Н"))
        return QStringLiteral("N");
    if (t == QStringLiteral("Д"))
        return QStringLiteral("D");
    return t;
}

WrittenText SaveParms(const std::vector<InfoParm> &params)
{
    WrittenText out;
    QStringList lines;
    for (size_t i = 0; i < params.size(); ++i) {
        const InfoParm &p = params[i];
        out.error = detail::LineBreakRefusal(
            detail::NamedEntry(QStringLiteral("параметр"), int(i) + 1, p.Name),
            {{"Name", &p.Name},
             {"Msg", &p.Msg},
             {"Type", &p.Type},
             {"List", &p.List},
             {"Init", &p.Init}});
        if (!out.ok())
            return out;
        common::KeyValueWriter w;
        w.addQuoted(QStringLiteral("Name"), p.Name);
        if (!p.Msg.isEmpty())
            w.addQuoted(QStringLiteral("Msg"), p.Msg);
        w.addQuoted(QStringLiteral("Type"), p.Type);
        w.addQuoted(QStringLiteral("Len"), QString::number(p.Len));
        if (p.Dec != 0)
            w.addQuoted(QStringLiteral("Dec"), QString::number(p.Dec));
        if (!p.List.isEmpty())
            w.addQuoted(QStringLiteral("List"), p.List);
        if (!p.Init.isEmpty())
            w.addQuoted(QStringLiteral("Init"), p.Init);
        lines << w.line();
    }
    out.text = JoinMemoLines(lines);
    return out;
}

} // namespace reports
