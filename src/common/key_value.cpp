#include "common/key_value.h"

#include "common/codepage_text.h"
#include "common/numbers.h"
#include "common/text_routines.h"

namespace common {
namespace {

bool isKeyChar(QChar c)
{
    return IsAnsiLetter(c) || c == QLatin1Char('_');
}

bool isBareValueChar(QChar c)
{
    return isKeyChar(c) || IsDigitChar(c) || c == QLatin1Char('-');
}

bool isPairEnd(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char(';');
}

// Inside a quoted value: is the backslash at i the start of an escaped quote?
bool escapedQuoteAt(const QString &line, qsizetype i)
{
    if (line[i] != QLatin1Char('\\') || i + 1 >= line.size() || line[i + 1] != QLatin1Char('"'))
        return false;
    return i + 2 < line.size() && !isPairEnd(line[i + 2]);
}

} // namespace

QString GetKeyValue(const QString &line, const QString &key)
{
    const QString wanted = LatinUpperCase(key);
    QString keyBuf, valueBuf;
    bool inValue = false, quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted && inValue) {
            if (escapedQuoteAt(line, i)) {
                valueBuf += QLatin1Char('"');
                ++i;
            } else {
                valueBuf += c;
            }
        } else if (isKeyChar(c)) {
            (inValue ? valueBuf : keyBuf) += c;
        } else if (inValue && (IsDigitChar(c) || c == QLatin1Char('-'))) {
            valueBuf += c;
        } else if (c == QLatin1Char('=')) {
            inValue = true;
        } else if (isPairEnd(c)) {
            if (AnsiUpperCase(keyBuf) == wanted)
                return valueBuf;
            keyBuf.clear();
            valueBuf.clear();
            inValue = false;
            quoted = false;
        }
    }
    return {};
}

QString QuoteKeyValue(const QString &value)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('"')) {
            out += value[i];
            continue;
        }
        out += QStringLiteral("\\\"");
        // A ',' or ';' right after the escape would make it read as a closing backslash.
        if (i + 1 < value.size() && isPairEnd(value[i + 1]))
            out += QStringLiteral("\"\"");
    }
    return out + QLatin1Char('"');
}

KeyValueWriter::KeyValueWriter(QString separator) : separator_(std::move(separator)) {}

KeyValueWriter &KeyValueWriter::add(const QString &key, const QString &value)
{
    const bool bare = !value.isEmpty() && std::all_of(value.begin(), value.end(), isBareValueChar);
    pairs_ << key + QLatin1Char('=') + (bare ? value : QuoteKeyValue(value));
    return *this;
}

KeyValueWriter &KeyValueWriter::addQuoted(const QString &key, const QString &value)
{
    pairs_ << key + QLatin1Char('=') + QuoteKeyValue(value);
    return *this;
}

KeyValueWriter &KeyValueWriter::addBool(const QString &key, bool value)
{
    return add(key, BoolToText(value));
}

KeyValueWriter &KeyValueWriter::addNumber(const QString &key, double value)
{
    return add(key, FormatGeneral15(value));
}

QString KeyValueWriter::line() const
{
    return pairs_.join(separator_) + QLatin1Char(';');
}

} // namespace common
