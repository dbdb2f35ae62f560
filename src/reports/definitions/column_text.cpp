// Output columns and sum lines: an item line of key-value pairs, then the code of the entry's
// value and, when it has one, its condition, each between its marks.
#include "reports/definitions/text_formats.h"
#include "reports/definitions/text_writing.h"

#include "common/codepage_text.h"
#include "common/key_value.h"
#include "common/text_routines.h"

namespace reports {

namespace {

// The code lines of one entry as they are met; joined and trimmed when the text ends.
struct PendingCode
{
    QStringList formula, condition;
};

} // namespace

ColumnDefs LoadColumnDefs(const QString &text)
{
    ColumnDefs out;
    std::vector<PendingCode> code;
    bool inFormula = false, inCondition = false;
    for (const QString &line : SplitMemoLines(text)) {
        const QString upper = common::LatinUpperCase(line);
        if (upper == QLatin1String("<ENDCONDISION>") || upper == QLatin1String("<\\CONDISION>")) {
            inCondition = false;
        } else if (upper == QLatin1String("<ENDFORMULA>") ||
                   upper == QLatin1String("<\\FORMULA>")) {
            inFormula = false;
        } else if (inFormula) {
            if (!code.empty())
                code.back().formula << line;
        } else if (inCondition) {
            if (!code.empty())
                code.back().condition << line;
        } else if (upper.startsWith(QLatin1String("NAME="))) {
            out.columns.emplace_back();
            code.emplace_back();
            LineRead read = ParseDefinitionLine(line, out.columns.back());
            out.headingGroups = out.headingGroups || read.groupRead;
            for (BadNumber &bad : read.badNumbers) {
                bad.entry = int(out.columns.size());
                bad.entryName = out.columns.back().Name;
                out.badNumbers.push_back(bad);
            }
        } else if (upper == QLatin1String("<CONDISION>")) {
            inCondition = true;
        }
        if (upper == QLatin1String("<FORMULA>"))
            inFormula = true;
    }
    for (size_t i = 0; i < out.columns.size(); ++i) {
        out.columns[i].Formula = common::TrimText(code[i].formula.join(QStringLiteral("\r\n")));
        out.columns[i].Condition = common::TrimText(code[i].condition.join(QStringLiteral("\r\n")));
    }
    return out;
}

namespace {

QString itemLine(const TInfoColumn &c)
{
    common::KeyValueWriter w;
    auto number = [&w](const char *key, int value, bool when) {
        if (when)
            w.add(QLatin1String(key), QString::number(value));
    };
    w.addQuoted(QStringLiteral("Name"), c.Name);
    w.addQuoted(QStringLiteral("Type"), c.Type);
    w.addQuoted(QStringLiteral("Len"), QString::number(c.Len));
    if (c.Dec != 0)
        w.addQuoted(QStringLiteral("Dec"), QString::number(c.Dec));
    if (c.Width != 0)
        w.addQuoted(QStringLiteral("Width"), QString::number(c.Width));
    if (!c.Group.isEmpty())
        w.addQuoted(QStringLiteral("Group"), c.Group);
    number("Format", c.Format, c.Format != 0);
    number("Sort", c.Sort, c.Sort != 0);
    number("Sum", c.Sum, c.Sum != 0);
    number("SumPage", c.SumPage, c.SumPage != 0);
    number("SumReport", c.SumReport, c.SumReport != 0);
    number("KeyGroup", c.KeyGroup, c.KeyGroup != 0);
    number("KeyItog", c.KeyItog, c.KeyItog != 0);
    number("Align", c.Align, c.Align >= 0);
    number("VAlign", c.VAlign, c.VAlign > 0);
    number("NumberTable", c.NumberTable, c.NumberTable > 0);
    number("CountIn", c.CountIn, c.CountIn > 0);
    number("Object", c.Object, c.Object > 0);
    number("Number", c.Number, c.Number > 0);
    number("CutName", c.CutName, c.CutName > 0);
    number("Result", c.Result, c.Result > 0);
    number("LenName", c.LenName, c.LenName > 0);
    number("LenSum", c.LenSum, c.LenSum > 0);
    number("LenVop", c.LenVop, c.LenVop > 0);
    number("Size", c.Size, c.Size > 0);
    number("ExcelList", c.ExcelList, c.ExcelList != 0);
    if (!c.ExcelCell.isEmpty())
        w.addQuoted(QStringLiteral("ExcelCell"), c.ExcelCell);
    number("CutLine", c.CutLine, c.CutLine != 0);
    if (!c.FontName.isEmpty())
        w.addQuoted(QStringLiteral("FontName"), c.FontName);
    if (!c.ItogName.isEmpty())
        w.addQuoted(QStringLiteral("ItogName"), c.ItogName);
    return w.line();
}

// Why the column cannot be written as it is; empty when it can.
QString refusal(const TInfoColumn &c, int number)
{
    const QString entry = detail::NamedEntry(QStringLiteral("колонку"), number, c.Name);
    QString broken = detail::LineBreakRefusal(entry, {{"Name", &c.Name},
                                                      {"Type", &c.Type},
                                                      {"Group", &c.Group},
                                                      {"ExcelCell", &c.ExcelCell},
                                                      {"FontName", &c.FontName},
                                                      {"ItogName", &c.ItogName}});
    if (!broken.isEmpty())
        return broken;
    const std::pair<const char *, const QString *> blocks[] = {
        {"формуле", &c.Formula},
        {"условии", &c.Condition},
    };
    for (const auto &[where, code] : blocks)
        for (const QString &line : SplitMemoLines(detail::TrimmedCode(*code)))
            if (detail::IsColumnBlockMark(line))
                return QStringLiteral("Нельзя сохранить %1: строка «%2» в %3 совпадает со "
                                      "служебной меткой текста отчета. Измените эту строку.")
                    .arg(entry, line, QString::fromUtf8(where));
    return {};
}

} // namespace

WrittenText SaveFields(const std::vector<TInfoColumn> &columns)
{
    WrittenText out;
    QStringList lines;
    for (size_t i = 0; i < columns.size(); ++i) {
        const TInfoColumn &c = columns[i];
        out.error = refusal(c, int(i) + 1);
        if (!out.ok())
            return out;
        lines << itemLine(c) << QStringLiteral("<Formula>") << detail::TrimmedCode(c.Formula)
              << QStringLiteral("<\\Formula>");
        const QString condition = detail::TrimmedCode(c.Condition);
        if (!condition.isEmpty())
            lines << QStringLiteral("<CONDISION>") << condition << QStringLiteral("<\\CONDISION>");
        lines << QString();
    }
    out.text = JoinMemoLines(lines);
    return out;
}

} // namespace reports
