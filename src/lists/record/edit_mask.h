// Stored edit masks as Qt input masks. Descriptions and field dictionaries keep masks in the
// form the original edit controls read: the mask, then optionally ";" and the save-literals
// flag ("0" or "1"), then ";" and the blank character:
//
//   99.99.9999;1;     dates (blank ' ')
//   !####.##;1;       numbers with decimals (common::FieldEditMask)
//   >LL-0000;0;_      two capital letters, a hyphen, four digits; literals not saved
//
// Mask characters: L letter required, l letter optional, A letter or digit required, a optional,
// C any character required, c optional, 0 digit required, 9 digit optional, # digit or sign
// optional, > upper case from here, < lower case from here, <> no case change, \ the next
// character taken literally, _ a blank, / and : the date and time separators ('.' and ':' as
// the program sets them), ! blanks of optional characters shown in front (Qt keeps them where
// they are, so it is dropped). Every other character is a literal.
#pragma once

#include <QChar>
#include <QString>

namespace lists {

struct QtEditMask
{
    // Whether the stored mask became a Qt mask. A mask that has no place to type into, or ends
    // in a lone '\', is not expressed: the edit is then left unmasked and only its length is
    // limited to the field's.
    bool ok = false;
    QString inputMask;        // for QLineEdit::setInputMask, blank character included
    bool saveLiterals = true; // whether the value keeps the literal characters
    QChar blank = QLatin1Char('_');
};

// An empty stored mask gives ok false and an empty input mask.
QtEditMask ConvertEditMask(const QString &stored);

} // namespace lists
