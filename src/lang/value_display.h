// A value as the formula calculator shows it.
#pragma once

#include "lang/value.h"

#include <QString>

namespace lang {

// Numbers: grouped in threes by a blank, `currencyDecimals` places, then trailing zeros and a
// trailing '.' removed; a text longer than 21 characters gives the general format instead.
// Logicals "Да"/"Нет"; texts as they are; dates dd.mm.yyyy, followed by the time when it is not
// midnight (a time alone, day 30.12.1899, shows only the time); empty: empty text.
QString CalculatorText(const Value &value, int currencyDecimals = 2);

} // namespace lang
