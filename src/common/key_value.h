// Key-value lines: the one-line text format of stored definitions (report columns, list layouts,
// colour rules, form descriptions, saved parameters, menu sizes).
//
//   Name="Сумма", Caption="Начислено", Width=80, ReadOnly=true;
//
// A pair is a key, '=' and a value, ended by ',' or ';'. Keys keep only the letters of their
// alphabet and '_' (so "Column2" reads as COLUMN) and are compared without regard to case. A bare
// value keeps only those letters, the digits and '-'; a value in double quotes keeps every
// character. Inner quotes end and reopen the quoted run. A pair with no ',' or ';' after it is
// never read.
//
// The alphabet is the reader's: A..Z, a..z and А..я for most texts (GetKeyValue, report
// definitions, list layouts), the Latin letters alone for form descriptions; Ё and ё are letters
// only when asked for.
//
// Escaped quote: inside a quoted value \" stands for a double quote that belongs to the value,
// except when the character right after it is ',' or ';' or the line ends there: that \" is a
// backslash closing the value (how texts written before the escape read, e.g. Path="TXT\";).
// The writer below keeps that reading unambiguous: after an escaped quote that the value
// follows with ',' or ';' it closes and reopens the quotes ("" ) before going on.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace common {

// The letters a key and a bare value keep besides '_' (and, in a value, the digits and '-').
enum class KeyLetters
{
    Latin,          // A..Z, a..z
    Cyrillic,       // A..Z, a..z, А..я
    CyrillicWithYo, // A..Z, a..z, А..я, Ё, ё
};

struct KeyValuePair
{
    QString key;   // the key's kept letters as written, not upper-cased
    QString value; // what was read of the value; empty for a pair without '='
    QChar end;     // the ',' or ';' that closed the pair

    // Whether the key is `wanted`: the stored key is upper-cased with Cyrillic letters too,
    // `wanted` in the Latin letters only (so a Cyrillic key is asked for in capitals).
    bool keyIs(const QString &wanted) const;
};

// Every pair of `line` in order, empty ones included; a pair still open at the line's end is
// not among them.
std::vector<KeyValuePair> ReadKeyValuePairs(const QString &line,
                                            KeyLetters letters = KeyLetters::Cyrillic);
// The same pairs one by one, until `take` answers false.
void ForEachKeyValuePair(const QString &line, KeyLetters letters,
                         const std::function<bool(const KeyValuePair &)> &take);

// The value of the first pair of `line` whose key is `key` (KeyValuePair::keyIs), read with the
// Latin and Cyrillic letters; empty when there is none, when the pair has no value, or when no
// ',' or ';' follows it.
QString GetKeyValue(const QString &line, const QString &key);

// The values of the pairs of `line` by key (upper-cased as KeyValuePair::keyIs compares it),
// each key's values in line order: "Column=1, Column2=5;" gives COLUMN = {"1", "5"}.
QHash<QString, QStringList> KeyValuesByKey(const QString &line,
                                           KeyLetters letters = KeyLetters::Cyrillic);

// The lines of a stored text of key-value lines (a memo): the text split at its line ends (CR LF,
// or LF alone), each line trimmed. Empty lines stay, so that entry i is line i + 1 of the text.
QStringList KeyValueLines(const QString &text);

// A value in double quotes, escaped so that GetKeyValue reads it back exactly.
QString QuoteKeyValue(const QString &value);

// Builds one line: pairs joined by the separator (", " as most texts write it, "," for saved
// report parameters), ended by ';'.
class KeyValueWriter
{
public:
    explicit KeyValueWriter(QString separator = QStringLiteral(", "));
    // A bare value when every character survives bare reading by GetKeyValue, quoted otherwise.
    KeyValueWriter &add(const QString &key, const QString &value);
    KeyValueWriter &addQuoted(const QString &key, const QString &value);
    KeyValueWriter &addBool(const QString &key, bool value);
    KeyValueWriter &addNumber(const QString &key, double value);
    QString line() const;

private:
    QString separator_;
    QStringList pairs_;
};

} // namespace common
