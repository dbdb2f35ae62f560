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

// Start and end (exclusive, 0-based) of token n in `t`, untrimmed; false when missing.
bool findToken(const QString &t, int n, const QString &delim, qsizetype &start, qsizetype &end)
{
    if (t.isEmpty() || n < 1)
        return false;
    const bool splits = delim.size() == 1;
    start = 0;
    for (int k = 1;; ++k) {
        end = splits ? t.indexOf(delim[0], start) : -1;
        if (end < 0)
            end = t.size();
        if (k == n)
            return true;
        if (end == t.size())
            return false;
        start = end + 1;
    }
}

} // namespace

QString GetToken(const QString &text, int n, const QString &delim)
{
    const QString t = TrimText(text);
    qsizetype start, end;
    if (!findToken(t, n, delim, start, end))
        return {};
    return TrimText(t.mid(start, end - start));
}

QString ReplaceToken(const QString &text, const QString &newValue, int n, const QString &delim)
{
    const QString t = TrimText(text);
    qsizetype start, end;
    if (!findToken(t, n, delim, start, end))
        return t;
    while (start < end && t[start].unicode() <= 32)
        ++start;
    while (end > start && t[end - 1].unicode() <= 32)
        --end;
    if (start == end)
        return t;
    return ReplaceSubstr(t, int(start) + 1, int(end - start), newValue);
}

int TokenIndex(const QString &list, const QString &value, const QString &delim)
{
    if (delim.size() != 1)
        return 0;
    const QString t = TrimText(list);
    QString token;
    int count = 0;
    for (QChar c : t) {
        if (c == delim[0]) {
            ++count;
            if (token == value)
                return count;
            token.clear();
        } else {
            token += c;
        }
    }
    return 0;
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
