// The field list of CREATEDBF: descriptions "NAME TYPE(LENGTH[,DECIMALS])" separated by commas,
// for instance "FAM C(30), SUMMA N(12,2), DATA D(8)".
#pragma once

#include "data/data_module.h"

#include <QString>

#include <vector>

namespace lang {

// Parses the list into `fields` (replacing what it held) and returns the number of
// descriptions; 0 when the text has any error (`fields` is then empty). Names start with a Latin
// letter and go on with letters, digits and '_', followed by a blank; the type is C, D, L, M or
// N; every type needs its length in parentheses. Blanks are allowed around the parts and after
// the separating comma. At most 256 descriptions.
int CompileStruc(std::vector<data::StrucDbf> &fields, const QString &text);

} // namespace lang
