// Letter classes and case conversion of the Windows Cyrillic code page, stated on QString.
//
// Texts above the table engine are QString, but stored programs, key-value lines and names
// follow the rules of the single-byte Windows Cyrillic page: the letters are A..Z, a..z and
// А..я only (Ё and ё are NOT letters), and the "ANSI" case conversion changes Latin and
// Cyrillic letters, Ё/ё included, as the code page's own tables say. The tables are those of
// the table engine (xbase/codepage.h); nothing here keeps a second copy.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace common {

// A..Z or a..z.
bool IsLatinLetter(QChar c);
// А..я (U+0410..U+044F); Ё and ё are outside.
bool IsCyrillicLetter(QChar c);
// A letter of the Windows Cyrillic page: Latin or Cyrillic as above.
bool IsAnsiLetter(QChar c);
bool IsDigitChar(QChar c);

// Only a..z and A..Z change.
QString LatinUpperCase(const QString &text);
QString LatinLowerCase(const QString &text);
// The code page's case conversion (Latin and Cyrillic, Ё/ё included). Characters the code
// page does not hold are left as they are.
QString AnsiUpperCase(const QString &text);
QString AnsiLowerCase(const QString &text);
QChar AnsiUpperChar(QChar c);
QChar AnsiLowerChar(QChar c);

// Byte of a character in the Windows (1251) or DOS (866) page, or -1 when the page lacks it.
int Cp1251Byte(QChar c);
int Cp866Byte(QChar c);

// Whole texts to and from the two pages. A character the page cannot hold stops the encoding:
// the result is empty and *ok false (typographic marks are first reduced to plain forms).
QByteArray ToCp1251(const QString &text, bool *ok = nullptr);
QByteArray ToCp866(const QString &text, bool *ok = nullptr);
QString FromCp1251(QByteArrayView bytes);
QString FromCp866(QByteArrayView bytes);

// One byte of the Windows page as the DOS page writes it: the same character when the DOS page
// has it, its plain form for typographic marks, '?' otherwise. Always exactly one byte.
char AnsiByteToOem(unsigned char byte);

} // namespace common
