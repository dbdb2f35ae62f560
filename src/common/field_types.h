// The field types of the base's tables, edit masks and cleaned texts of field values, and the
// names users may give to fields and variables.
#pragma once

#include <QString>
#include <QVariant>

namespace common {

// 0 N "Цифровой", 1 C "Символьный", 2 D "Дата", 3 L "Логический", 4 G (no name).
QString FieldTypeLetter(int index);           // any other index gives "N"
int FieldTypeIndex(const QString &letter);    // any other letter gives 0
QString FieldTypeName(const QString &letter); // empty for any other letter, G too

// Type letter of a value: "N" for numbers (double, 32- and 64-bit integers, bytes), "L" for
// booleans, "C" for texts, "D" for dates; "U" for anything else (empty, null, ...).
QString VarTypeLetter(const QVariant &value);

// Texts of the structure check codes 1 "Поле отсутствует", 2 "Не совпадает тип поля",
// 3 "Не совпадает длина поля"; empty for any other code.
QString StructureErrorText(int code);

// Input mask of an edit for a field: "99.99.9999;1; " for dates, '#' places for numbers (with
// "!" and the point when there are decimals), 'c' places for a character field of at most 30
// when charMask is not empty; empty otherwise.
QString FieldEditMask(const QString &type, int length, int decimals, const QString &charMask);

// "D": empty for a blank date mask; "N": NumericText; other types unchanged.
QString CleanFieldText(const QString &text, const QString &type);
// Trimmed, only '+', '-', '.' and digits kept; "0" when nothing is left.
QString NumericText(const QString &text);

// Not blank, and every character (as given: blanks make it invalid) a letter A..Z, a..z, А..я
// (not Ё, ё), or after the first character '_' or a digit.
bool IsValidName(const QString &name);
// The same with Latin letters only.
bool IsLatinName(const QString &name);

} // namespace common
