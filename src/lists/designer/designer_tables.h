// What the designer's two small windows read of the base, each time on a cursor of its own: the
// kind's field dictionary (STRUC, in field-number order) and the catalogue's objects (SYSFILE, in
// name order) that the properties window's look-up offers. A failure was shown; what was read
// before it is returned.
#pragma once

#include "lists/objects/admin_catalogue.h"
#include "lists/objects/field_structure.h"

#include <vector>

namespace data {
class TDMform;
}

namespace lists {

std::vector<FieldRow> ReadDictionary(data::TDMform &dm, const QString &kind);
std::vector<CatalogueRow> ReadCatalogue(data::TDMform &dm);

} // namespace lists
