// Check digits of the Russian taxpayer number (ИНН) and insurance number (СНИЛС).
#pragma once

#include <QString>

namespace lang {

// 10 digits with one check digit or 12 digits with two, each the weighted sum of the digits
// before it modulo 11 and then modulo 10. Blanks around the number are ignored; any other
// length or a character that is not a digit gives false.
bool CheckInn(const QString &number);

// The printed form "ddd-ddd-ddd cc" (any one separator after each group). The first nine
// digits weighted 9 down to 1, summed, taken modulo 101 (100 as 00), must equal the check
// digits. Numbers up to 001-001-998 were issued before the check existed and pass on form
// alone. A character that is not a digit counts as 0; a text of another form gives false.
bool CheckPfc(const QString &number);

} // namespace lang
