#include "lists/record/edit_mask.h"

namespace lists {
namespace {

// The stored mask characters that take a typed character, and their Qt counterparts.
QChar qtPlace(QChar c)
{
    switch (c.unicode()) {
    case 'L':
        return QLatin1Char('A');
    case 'l':
        return QLatin1Char('a');
    case 'A':
        return QLatin1Char('N');
    case 'a':
        return QLatin1Char('n');
    case 'C':
        return QLatin1Char('X');
    case 'c':
        return QLatin1Char('x');
    case '0':
        return QLatin1Char('9');
    case '9':
        return QLatin1Char('0');
    case '#':
        return QLatin1Char('#');
    default:
        return {};
    }
}

// A literal in a Qt mask: characters Qt reads as mask characters are escaped.
QString qtLiteral(QChar c)
{
    static const QString special = QStringLiteral("AaNnXx90DdHhBb#<>!\\[]{};");
    return special.contains(c) ? QStringLiteral("\\") + c : QString(c);
}

// Where the mask part ends: the first ';' that no '\' escapes; -1 when there is none.
qsizetype fieldSeparator(const QString &stored)
{
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == QLatin1Char('\\'))
            ++i;
        else if (stored[i] == QLatin1Char(';'))
            return i;
    }
    return -1;
}

} // namespace

QtEditMask ConvertEditMask(const QString &stored)
{
    QtEditMask out;
    const qsizetype separator = fieldSeparator(stored);
    const QString mask = separator < 0 ? stored : stored.left(separator);
    if (separator >= 0) {
        const QString rest = stored.mid(separator + 1);
        const qsizetype second = rest.indexOf(QLatin1Char(';'));
        const QString save = second < 0 ? rest : rest.left(second);
        out.saveLiterals = !save.startsWith(QLatin1Char('0'));
        if (second >= 0 && second + 1 < rest.size())
            out.blank = rest[second + 1];
    }

    QString qt;
    bool hasPlace = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (const QChar place = qtPlace(c); !place.isNull()) {
            qt += place;
            hasPlace = true;
        } else if (c == QLatin1Char('\\')) {
            if (++i >= mask.size())
                return {false, {}, out.saveLiterals, out.blank};
            qt += qtLiteral(mask[i]);
        } else if (c == QLatin1Char('<') && i + 1 < mask.size() &&
                   mask[i + 1] == QLatin1Char('>')) {
            qt += QLatin1Char('!');
            ++i;
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
            qt += c;
        } else if (c == QLatin1Char('!')) {
            // Where blanks of optional places stand: Qt has no such choice.
        } else if (c == QLatin1Char('_')) {
            qt += QLatin1Char(' ');
        } else if (c == QLatin1Char('/')) {
            qt += QLatin1Char('.');
        } else {
            qt += qtLiteral(c);
        }
    }
    if (!hasPlace)
        return {false, {}, out.saveLiterals, out.blank};
    out.ok = true;
    out.inputMask = qt + QLatin1Char(';') + out.blank;
    return out;
}

} // namespace lists
