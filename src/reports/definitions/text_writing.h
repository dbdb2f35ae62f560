// What the writers of definition texts share: the check that a one-line value stays one line,
// the block marks a line of code must not be, and the trimming of code blocks.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace reports::detail {

bool HasLineBreak(const QString &text);

// A value of a one-line text, named by its key.
struct KeyedText
{
    const char *key;
    const QString *value;
};
// Why the entry cannot be written: the first of the values that holds a line break. Empty
// when none does.
QString LineBreakRefusal(const QString &entry, std::initializer_list<KeyedText> values);

// Whether a line would be read as one of the marks of code blocks in column texts, or of
// the accrual part of conditions (compared with the Latin letters upper-cased).
bool IsColumnBlockMark(const QString &line);
bool IsConditionMark(const QString &line);

// Code as stored: its lines with every break made CR LF, then trimmed of blanks and breaks at
// both ends (the way the readers give it back).
QString TrimmedCode(const QString &code);

// Lines of text as the editor holds them (any line breaks), blank ones left out.
QStringList NonBlankLines(const QString &text);

// "«name»" after an entry's number, or nothing for an entry without a name.
QString NamedEntry(const QString &what, int number, const QString &name);

} // namespace reports::detail
