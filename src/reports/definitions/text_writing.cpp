#include "reports/definitions/text_writing.h"

#include "reports/definitions/text_formats.h"

#include "common/codepage_text.h"
#include "common/text_routines.h"

namespace reports::detail {

bool HasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QString LineBreakRefusal(const QString &entry, std::initializer_list<KeyedText> values)
{
    for (const KeyedText &v : values)
        if (HasLineBreak(*v.value))
            return QStringLiteral("Нельзя сохранить %1: в значении %2 есть перевод строки.")
                .arg(entry, QLatin1String(v.key));
    return {};
}

bool IsColumnBlockMark(const QString &line)
{
    static const QStringList marks{
        QStringLiteral("<FORMULA>"),     QStringLiteral("<\\FORMULA>"),
        QStringLiteral("<ENDFORMULA>"),  QStringLiteral("<CONDISION>"),
        QStringLiteral("<\\CONDISION>"), QStringLiteral("<ENDCONDISION>"),
    };
    return marks.contains(common::LatinUpperCase(line));
}

bool IsConditionMark(const QString &line)
{
    static const QStringList marks{
        QStringLiteral("<CONDISIONINFO>"),
        QStringLiteral("<\\CONDISION>"),
        QStringLiteral("<ENDCONDISION>"),
    };
    return marks.contains(common::AnsiUpperCase(line));
}

QString TrimmedCode(const QString &code)
{
    QStringList lines = SplitMemoLines(code);
    return common::TrimText(lines.join(QStringLiteral("\r\n")));
}

QStringList NonBlankLines(const QString &text)
{
    QStringList out;
    for (const QString &line : SplitMemoLines(text))
        if (!common::TrimText(line).isEmpty())
            out << line;
    return out;
}

QString NamedEntry(const QString &what, int number, const QString &name)
{
    QString text = what + QLatin1Char(' ') + QString::number(number);
    if (!name.trimmed().isEmpty())
        text += QStringLiteral(" «") + name.trimmed() + QStringLiteral("»");
    return text;
}

} // namespace reports::detail
