// Cell addresses, defined names' areas and the number-or-text rule of the workbook filler.
#include "platform/xlsx_filler.h"
#include "platform/xlsx_internal.h"

namespace platform {

namespace {

// The plain, no-break, thin and narrow no-break spaces are accepted as separators of digit groups.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x2009) || c == QChar(0x202F);
}

// ASCII digits alone, unlike QChar::isDigit, which also takes digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// Accepts an optional minus, digits and an optional point with digits after it; an exponent, a
// plus sign or a comma makes the value text. The pointer stored may be null and is written only on
// success: "1 234.50" gives "1234.50".
bool WorkbookNumber(const QString &value, QString *stored)
{
    const QString t = value.trimmed();
    QString s;
    s.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (isBlank(t[i])) {
            // Only blanks between digit groups go: "1 234.50".
            qsizetype j = i;
            while (j < t.size() && isBlank(t[j]))
                ++j;
            if (i == 0 || j == t.size() || !isDigit(t[i - 1]) || !isDigit(t[j]))
                return false;
            // The loop's own step then lands on the digit at j.
            i = j - 1;
            continue;
        }
        s += t[i];
    }
    qsizetype i = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype intStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    if (i == intStart)
        return false;
    const qsizetype intEnd = i;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        const qsizetype fracStart = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        if (i == fracStart)
            return false;
    }
    if (i != s.size())
        return false;
    // Significant digits: from the first non-zero digit on, trailing zeros of a fraction aside.
    QString digits = s.mid(intStart, intEnd - intStart) + s.mid(intEnd + 1);
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    qsizetype last = digits.size();
    if (intEnd < s.size())
        while (last > first && digits[last - 1] == QLatin1Char('0'))
            --last;
    // A spreadsheet keeps 15 significant digits, so a longer number stays text rather than lose
    // its tail. "0012.500" counts 3 digits (1, 2 and 5), while the zeros ending a whole number do
    // count.
    if (last - first > 15)
        return false;
    if (stored)
        *stored = s;
    return true;
}

namespace xlsx {

// Reads "B7" or "$B$7", in either letter case, and leaves ref alone on failure. At most three
// letters and eight digits are read, so neither number can overflow; whatever is left over fails
// the end-of-text test.
bool ParseCellRef(QStringView text, CellRef &ref)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == QLatin1Char('$'))
        ++i;
    int col = 0;
    const qsizetype letters = i;
    while (i < text.size() && i - letters < 3) {
        const QChar c = text[i].toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        // Base 26 without a zero: "AB" gives 1, then 1 * 26 + 2 = 28.
        col = col * 26 + (c.unicode() - 'A' + 1);
        ++i;
    }
    if (i == letters || col > kMaxColumn)
        return false;
    if (i < text.size() && text[i] == QLatin1Char('$'))
        ++i;
    const qsizetype digits = i;
    qint64 row = 0;
    while (i < text.size() && isDigit(text[i]) && i - digits < 8) {
        row = row * 10 + (text[i].unicode() - '0');
        ++i;
    }
    if (i == digits || i != text.size() || row < 1 || row > kMaxRow)
        return false;
    ref = {col, int(row)};
    return true;
}

bool ParseArea(QStringView text, CellRef &from, CellRef &to)
{
    text = text.trimmed();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        if (!ParseCellRef(text, from))
            return false;
        to = from;
        return true;
    }
    CellRef a, b;
    if (!ParseCellRef(text.left(colon).trimmed(), a) ||
        !ParseCellRef(text.mid(colon + 1).trimmed(), b))
        return false;
    // The corners may come in any order: "B5:A2" becomes A2 to B5.
    from = {std::min(a.col, b.col), std::min(a.row, b.row)};
    to = {std::max(a.col, b.col), std::max(a.row, b.row)};
    return true;
}

QString ColumnName(int col)
{
    QString name;
    while (col > 0) {
        // 28 gives B with 1 left over, then A: "AB".
        const int d = (col - 1) % 26;
        name.prepend(QChar(u'A' + d));
        col = (col - 1) / 26;
    }
    return name;
}

QString CellName(const CellRef &ref)
{
    return ColumnName(ref.col) + QString::number(ref.row);
}

// Reads a comma-separated list such as "'It''s'!$A$1:$B$2,Data!C3" into areas with their sheet
// names. Each area must name its sheet, and an empty list is a failure; on failure areas may hold
// those read so far.
bool ParseSheetAreas(QStringView formula, std::vector<SheetArea> &areas)
{
    areas.clear();
    qsizetype i = 0;
    const qsizetype n = formula.size();
    while (i < n) {
        SheetArea area;
        if (formula[i] == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= n)
                    return false;
                if (formula[i] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote in the name, a single one ends it.
                    if (i + 1 < n && formula[i + 1] == QLatin1Char('\'')) {
                        area.sheet += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                area.sheet += formula[i++];
            }
        } else {
            while (i < n && formula[i] != QLatin1Char('!') && formula[i] != QLatin1Char(','))
                area.sheet += formula[i++];
        }
        if (i >= n || formula[i] != QLatin1Char('!') || area.sheet.isEmpty())
            return false;
        ++i;
        const qsizetype start = i;
        while (i < n && formula[i] != QLatin1Char(','))
            ++i;
        if (!ParseArea(formula.mid(start, i - start), area.from, area.to))
            return false;
        areas.push_back(area);
        if (i < n)
            ++i; // the ',' between areas
    }
    return !areas.empty();
}

} // namespace xlsx
} // namespace platform
