// Key-value lines: the one-line text format of stored definitions (report columns, list layouts,
// colour rules, saved parameters, menu sizes).
//
//   Name="Сумма", Caption="Начислено", Width=80, ReadOnly=true;
//
// A pair is a key, '=' and a value, ended by ',' or ';'. Keys keep only the letters A..Z, a..z,
// А..я and '_' (so "Column2" reads as COLUMN) and are compared without regard to case. A bare
// value keeps only those letters, the digits and '-'; a value in double quotes keeps every
// character. Inner quotes end and reopen the quoted run.
//
// Escaped quote: inside a quoted value \" stands for a double quote that belongs to the value,
// except when the character right after it is ',' or ';' or the line ends there: that \" is a
// backslash closing the value (how texts written before the escape read, e.g. Path="TXT\";).
// The writer below keeps that reading unambiguous: after an escaped quote that the value
// follows with ',' or ';' it closes and reopens the quotes ("" ) before going on.
#pragma once

#include <QString>
#include <QStringList>

namespace common {

// The value of the first pair of `line` whose key equals `key`; empty when there is none, when
// the pair has no value, or when no ',' or ';' follows it. `key` is upper-cased in the Latin
// letters only, so a Cyrillic key must be asked for in capitals.
QString GetKeyValue(const QString &line, const QString &key);

// A value in double quotes, escaped so that GetKeyValue reads it back exactly.
QString QuoteKeyValue(const QString &value);

// Builds one line: pairs joined by the separator (", " as most texts write it, "," for saved
// report parameters), ended by ';'.
class KeyValueWriter
{
public:
    explicit KeyValueWriter(QString separator = QStringLiteral(", "));
    // A bare value when every character survives bare reading, quoted otherwise.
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
