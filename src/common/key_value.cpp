#include "common/key_value.h"

#include "common/codepage_text.h"
#include "common/numbers.h"
#include "common/text_routines.h"

namespace common {
namespace {

bool isLetter(QChar c, KeyLetters letters)
{
    if (IsLatinLetter(c) || c == QLatin1Char('_'))
        return true;
    if (letters == KeyLetters::Latin)
        return false;
    if (IsCyrillicLetter(c))
        return true;
    return letters == KeyLetters::CyrillicWithYo &&
           (c == QChar(0x0401) || c == QChar(0x0451)); // Ё, ё
}

// What the writer leaves bare: what GetKeyValue keeps of a bare value. Texts for a reader of
// the Latin letters alone (form descriptions) quote their values themselves.
bool isBareValueChar(QChar c)
{
    return isLetter(c, KeyLetters::Cyrillic) || IsDigitChar(c) || c == QLatin1Char('-');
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

bool KeyValuePair::keyIs(const QString &wanted) const
{
    return AnsiUpperCase(key) == LatinUpperCase(wanted);
}

void ForEachKeyValuePair(const QString &line, KeyLetters letters,
                         const std::function<bool(const KeyValuePair &)> &take)
{
    KeyValuePair pair;
    bool inValue = false, quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted && inValue) {
            if (escapedQuoteAt(line, i)) {
                pair.value += QLatin1Char('"');
                ++i;
            } else {
                pair.value += c;
            }
        } else if (isLetter(c, letters)) {
            (inValue ? pair.value : pair.key) += c;
        } else if (inValue && (IsDigitChar(c) || c == QLatin1Char('-'))) {
            pair.value += c;
        } else if (c == QLatin1Char('=')) {
            inValue = true;
        } else if (isPairEnd(c)) {
            pair.end = c;
            if (!take(pair))
                return;
            pair = KeyValuePair();
            inValue = false;
            quoted = false;
        }
    }
}

std::vector<KeyValuePair> ReadKeyValuePairs(const QString &line, KeyLetters letters)
{
    std::vector<KeyValuePair> pairs;
    ForEachKeyValuePair(line, letters, [&pairs](const KeyValuePair &p) {
        pairs.push_back(p);
        return true;
    });
    return pairs;
}

QString GetKeyValue(const QString &line, const QString &key)
{
    QString found;
    ForEachKeyValuePair(line, KeyLetters::Cyrillic, [&](const KeyValuePair &p) {
        if (!p.keyIs(key))
            return true;
        found = p.value;
        return false;
    });
    return found;
}

QHash<QString, QStringList> KeyValuesByKey(const QString &line, KeyLetters letters)
{
    QHash<QString, QStringList> values;
    ForEachKeyValuePair(line, letters, [&values](const KeyValuePair &p) {
        values[AnsiUpperCase(p.key)] << p.value;
        return true;
    });
    return values;
}

QStringList KeyValueLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed(); // also the CR of a CR LF
    return lines;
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
