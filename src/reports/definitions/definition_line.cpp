// Memo lines and the one-line reader shared by the column, parameter and mask texts.
#include "reports/definitions/text_formats.h"

#include "common/codepage_text.h"
#include "common/key_value.h"

#include <limits>

namespace reports {

QStringList SplitMemoLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString JoinMemoLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

namespace {

// A whole decimal number that fits an int: blanks around it and one sign are allowed.
bool readWholeNumber(const QString &value, int &out)
{
    const QString t = value.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    if (i == t.size())
        return false;
    qint64 n = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return false;
        n = n * 10 + (t[i].unicode() - '0');
        if (n > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        n = -n;
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return false;
    out = int(n);
    return true;
}

template <typename Entry> struct TextKey
{
    const char *key; // upper case
    QString Entry::*field;
};

template <typename Entry> struct NumberKey
{
    const char *key;
    int Entry::*field;
};

const std::vector<TextKey<TInfoColumn>> &columnTexts()
{
    static const std::vector<TextKey<TInfoColumn>> keys{
        {"NAME", &TInfoColumn::Name},         {"TYPE", &TInfoColumn::Type},
        {"GROUP", &TInfoColumn::Group},       {"EXCELCELL", &TInfoColumn::ExcelCell},
        {"FONTNAME", &TInfoColumn::FontName}, {"ITOGNAME", &TInfoColumn::ItogName},
    };
    return keys;
}

const std::vector<NumberKey<TInfoColumn>> &columnNumbers()
{
    static const std::vector<NumberKey<TInfoColumn>> keys{
        {"LEN", &TInfoColumn::Len},
        {"DEC", &TInfoColumn::Dec},
        {"WIDTH", &TInfoColumn::Width},
        {"FORMAT", &TInfoColumn::Format},
        {"SORT", &TInfoColumn::Sort},
        {"SUM", &TInfoColumn::Sum},
        {"SUMPAGE", &TInfoColumn::SumPage},
        {"SUMREPORT", &TInfoColumn::SumReport},
        {"KEYGROUP", &TInfoColumn::KeyGroup},
        {"KEYITOG", &TInfoColumn::KeyItog},
        {"ALIGN", &TInfoColumn::Align},
        {"ALIGH", &TInfoColumn::Align}, // a misspelling older texts carry
        {"VALIGN", &TInfoColumn::VAlign},
        {"NUMBERTABLE", &TInfoColumn::NumberTable},
        {"COUNTIN", &TInfoColumn::CountIn},
        {"OBJECT", &TInfoColumn::Object},
        {"NUMBER", &TInfoColumn::Number},
        {"CUTNAME", &TInfoColumn::CutName},
        {"RESULT", &TInfoColumn::Result},
        {"LENNAME", &TInfoColumn::LenName},
        {"LENSUM", &TInfoColumn::LenSum},
        {"LENVOP", &TInfoColumn::LenVop},
        {"SIZE", &TInfoColumn::Size},
        {"EXCELLIST", &TInfoColumn::ExcelList},
        {"CUTLINE", &TInfoColumn::CutLine},
    };
    return keys;
}

const std::vector<TextKey<InfoParm>> &parmTexts()
{
    static const std::vector<TextKey<InfoParm>> keys{
        {"MSG", &InfoParm::Msg},   {"NAME", &InfoParm::Name}, {"TYPE", &InfoParm::Type},
        {"INIT", &InfoParm::Init}, {"LIST", &InfoParm::List},
    };
    return keys;
}

const std::vector<NumberKey<InfoParm>> &parmNumbers()
{
    static const std::vector<NumberKey<InfoParm>> keys{
        {"LEN", &InfoParm::Len},
        {"DEC", &InfoParm::Dec},
    };
    return keys;
}

const std::vector<TextKey<InfoMask>> &maskTexts()
{
    static const std::vector<TextKey<InfoMask>> keys{
        {"MASKMAIN", &InfoMask::MaskMain},     {"MASKMAIN", &InfoMask::MaskInfo},
        {"MASKTITLE", &InfoMask::MaskTitle},   {"MASKHEADING", &InfoMask::MaskHeading},
        {"MASKFOOTER", &InfoMask::MaskFooter}, {"MASKSUMSHEET", &InfoMask::MaskSumSheet},
        {"MASKHELP", &InfoMask::MaskHelp},     {"MASKICO", &InfoMask::MaskIco},
    };
    return keys;
}

// Hands every pair of the line to the entry's keys; a text key may fill several fields.
template <typename Entry>
LineRead readLine(const QString &line, Entry &entry, const std::vector<TextKey<Entry>> &texts,
                  const std::vector<NumberKey<Entry>> &numbers)
{
    LineRead read;
    common::ForEachKeyValuePair(
        line, common::KeyLetters::Cyrillic, [&](const common::KeyValuePair &pair) {
            if (pair.end == QLatin1Char(';'))
                read.semicolon = true;
            const QString key = common::AnsiUpperCase(pair.key);
            for (const TextKey<Entry> &k : texts)
                if (key == QLatin1String(k.key))
                    entry.*k.field = pair.value;
            if (key == QLatin1String("GROUP"))
                read.groupRead = true;
            for (const NumberKey<Entry> &k : numbers) {
                if (key != QLatin1String(k.key))
                    continue;
                int n = 0;
                if (!readWholeNumber(pair.value, n))
                    read.badNumbers.push_back({0, QString(), pair.key, pair.value});
                entry.*k.field = n;
            }
            return true;
        });
    return read;
}

} // namespace

LineRead ParseDefinitionLine(const QString &line, TInfoColumn &column)
{
    column = TInfoColumn();
    return readLine(line, column, columnTexts(), columnNumbers());
}

LineRead ParseDefinitionLine(const QString &line, InfoParm &parm)
{
    parm = InfoParm();
    return readLine(line, parm, parmTexts(), parmNumbers());
}

LineRead ParseDefinitionLine(const QString &line, InfoMask &masks)
{
    static const std::vector<NumberKey<InfoMask>> none;
    return readLine(line, masks, maskTexts(), none);
}

} // namespace reports
