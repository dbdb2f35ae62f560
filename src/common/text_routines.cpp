#include "common/text_routines.h"

#include "common/codepage_text.h"
#include "common/numbers.h"

#include <QUuid>

namespace common {

QString TrimText(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

QString PadLeft(const QString &text, int length, QChar ch)
{
    return text.size() >= length ? text : QString(length - text.size(), ch) + text;
}

QString PadRight(const QString &text, int length, QChar ch)
{
    return text.size() >= length ? text : text + QString(length - text.size(), ch);
}

QString ReplicateChar(QChar ch, int count)
{
    return count > 0 ? QString(count, ch) : QString();
}

QString ReplicateStr(const QString &text, int count)
{
    return count > 0 ? text.repeated(count) : QString();
}

QString IntToZeroStr(qint64 value, int width)
{
    return PadLeft(QString::number(value), width, QLatin1Char('0'));
}

QString IntToSpaceStr(qint64 value, int width)
{
    return PadLeft(QString::number(value), width);
}

QString FloatToSpaceStr(double value, int width)
{
    return PadLeft(FormatGeneral15(value), width);
}

QString StrLeft(const QString &text, int count)
{
    return text.left(std::max(count, 0));
}

QString StrRight(const QString &text, int count)
{
    return text.right(std::max(count, 0));
}

namespace {

// The token routines work alike on Unicode text and on single-byte text: a view of code units.
template <class Unit> using Units = std::basic_string_view<Unit>;

template <class Unit> Units<Unit> trimmedUnits(Units<Unit> t)
{
    while (!t.empty() && unsigned(t.front()) <= 32)
        t.remove_prefix(1);
    while (!t.empty() && unsigned(t.back()) <= 32)
        t.remove_suffix(1);
    return t;
}

// Start and end (exclusive, 0-based) of token n in `t`, untrimmed; false when missing. Only a
// one-unit delimiter splits.
template <class Unit>
bool findToken(Units<Unit> t, int n, Units<Unit> delim, size_t &start, size_t &end)
{
    if (t.empty() || n < 1)
        return false;
    const bool splits = delim.size() == 1;
    start = 0;
    for (int k = 1;; ++k) {
        end = splits ? t.find(delim[0], start) : Units<Unit>::npos;
        if (end == Units<Unit>::npos)
            end = t.size();
        if (k == n)
            return true;
        if (end == t.size())
            return false;
        start = end + 1;
    }
}

template <class Unit> Units<Unit> tokenOf(Units<Unit> text, int n, Units<Unit> delim)
{
    const Units<Unit> t = trimmedUnits(text);
    size_t start, end;
    if (!findToken(t, n, delim, start, end))
        return {};
    return trimmedUnits(t.substr(start, end - start));
}

// The trimmed text with token n (without its blanks) replaced: the part before, the new value,
// the part after. False when the text is to stay as it is (trimmed).
template <class Unit>
bool tokenPlace(Units<Unit> text, int n, Units<Unit> delim, Units<Unit> &t, size_t &start,
                size_t &end)
{
    t = trimmedUnits(text);
    if (!findToken(t, n, delim, start, end))
        return false;
    while (start < end && unsigned(t[start]) <= 32)
        ++start;
    while (end > start && unsigned(t[end - 1]) <= 32)
        --end;
    return start != end;
}

template <class Unit> int tokenIndex(Units<Unit> list, Units<Unit> value, Units<Unit> delim)
{
    if (delim.size() != 1)
        return 0;
    const Units<Unit> t = trimmedUnits(list);
    int count = 0;
    size_t from = 0;
    for (size_t at = t.find(delim[0]); at != Units<Unit>::npos; at = t.find(delim[0], from)) {
        ++count;
        if (t.substr(from, at - from) == value)
            return count;
        from = at + 1;
    }
    return 0;
}

Units<char16_t> units(const QString &s)
{
    return {reinterpret_cast<const char16_t *>(s.constData()), size_t(s.size())};
}

QString text(Units<char16_t> u)
{
    return QString(reinterpret_cast<const QChar *>(u.data()), qsizetype(u.size()));
}

} // namespace

QString GetToken(const QString &text, int n, const QString &delim)
{
    return ::common::text(tokenOf(units(text), n, units(delim)));
}

std::string_view GetTokenBytes(std::string_view text, int n, std::string_view delim)
{
    return tokenOf(text, n, delim);
}

QString ReplaceToken(const QString &text, const QString &newValue, int n, const QString &delim)
{
    Units<char16_t> t;
    size_t start, end;
    if (!tokenPlace(units(text), n, units(delim), t, start, end))
        return ::common::text(t);
    return ReplaceSubstr(::common::text(t), int(start) + 1, int(end - start), newValue);
}

std::string ReplaceTokenBytes(std::string_view text, std::string_view newValue, int n,
                              std::string_view delim)
{
    std::string_view t;
    size_t start, end;
    if (!tokenPlace(text, n, delim, t, start, end))
        return std::string(t);
    std::string out;
    out.reserve(t.size() - (end - start) + newValue.size());
    out.append(t.substr(0, start)).append(newValue).append(t.substr(end));
    return out;
}

int TokenIndex(const QString &list, const QString &value, const QString &delim)
{
    return tokenIndex(units(list), units(value), units(delim));
}

int TokenIndexBytes(std::string_view list, std::string_view value, std::string_view delim)
{
    return tokenIndex(list, value, delim);
}

int CountChar(QChar ch, const QString &text)
{
    return int(TrimText(text).count(ch));
}

int PosNth(const QString &sub, const QString &text, int n)
{
    if (sub.isEmpty() || text.size() < sub.size())
        return 0;
    int found = 0;
    qsizetype last = -1;
    for (qsizetype at = text.indexOf(sub); at >= 0; at = text.indexOf(sub, at + 1)) {
        last = at;
        if (++found == n)
            break;
    }
    return int(last + 1);
}

QString ReplaceSubstr(const QString &text, int pos, int len, const QString &newText)
{
    pos = std::max(pos, 1);
    len = std::max(len, 0);
    return text.left(pos - 1) + newText + text.mid(qsizetype(pos) - 1 + len);
}

QString TranslateChars(const QString &text, const QString &fromChars, const QString &toChars)
{
    QString out = text;
    for (QChar &c : out) {
        const qsizetype i = fromChars.indexOf(c);
        if (i >= 0 && i < toChars.size())
            c = toChars[i];
    }
    return out;
}

QString ConvertCase(const QString &text, int mode)
{
    const QString t = TrimText(text);
    switch (mode) {
    case 1:
        return AnsiUpperCase(t);
    case 2:
        return AnsiLowerCase(t);
    case 3:
        return ProperCase(t);
    default:
        return t;
    }
}

QString ProperCase(const QString &text)
{
    QString out = TrimText(text);
    bool wordStart = true;
    for (QChar &c : out) {
        const bool separator = c == QLatin1Char(' ') || c == QLatin1Char('-');
        c = wordStart ? AnsiUpperChar(c) : AnsiLowerChar(c);
        wordStart = separator;
    }
    return out;
}

QString BreakLines(const QString &text, int width)
{
    QString out;
    int count = 0;
    for (QChar c : text) {
        out += c;
        ++count;
        const bool breakable = c == QLatin1Char(' ') || c == QLatin1Char(',') ||
                               c == QLatin1Char('-') || c == QLatin1Char(';');
        if (count > width && breakable) {
            out += QLatin1Char('\r');
            count = 0;
        }
    }
    return out;
}

QString BackslashToLineBreak(const QString &text)
{
    QString out = TrimText(text);
    out.replace(QLatin1Char('\\'), QLatin1Char('\r'));
    return out;
}

QString LineBreakToBackslash(const QString &text)
{
    QString out = TrimText(text);
    out.remove(QLatin1Char('\n'));
    out.replace(QLatin1Char('\r'), QLatin1Char('\\'));
    return out;
}

bool TextToBool(const QString &text)
{
    return AnsiUpperCase(text) == QLatin1String("TRUE") || text == QLatin1String("1");
}

QString BoolToText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString BoolToDigit(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

namespace {

int encodeUnit(char16_t u, char *out)
{
    if (u < 0x80) {
        out[0] = char(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = char(0xC0 | (u >> 6));
        out[1] = char(0x80 | (u & 0x3F));
        return 2;
    }
    out[0] = char(0xE0 | (u >> 12));
    out[1] = char(0x80 | ((u >> 6) & 0x3F));
    out[2] = char(0x80 | (u & 0x3F));
    return 3;
}

} // namespace

QByteArray WideToUtf8(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    char buf[3];
    for (QChar c : text)
        out.append(buf, encodeUnit(c.unicode(), buf));
    return out;
}

int UnicodeToUtf8Buf(char *dest, int maxBytes, const char16_t *source, int count)
{
    if (!source)
        return 0;
    char buf[3];
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const int n = encodeUnit(source[i], buf);
        if (dest) {
            if (written + n > maxBytes - 1)
                break;
            std::copy(buf, buf + n, dest + written);
        }
        written += n;
    }
    if (dest && maxBytes > 0)
        dest[std::min(written, maxBytes - 1)] = '\0';
    return written + 1;
}

QString NewGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace common
