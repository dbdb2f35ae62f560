// The files of a run's work tables in the base's WORK folder (work\Sp<k>_<n>.dbf and
// work\SpR<k>.dbf with their index and memo files): made anew by each run, opened exclusively
// in the DOS code page, and left in WORK afterwards.
#pragma once

#include "data/data_module.h"

#include <QString>

#include <functional>
#include <vector>

namespace reports {

// Deletes work\<name>.dbf, .cdx and .fpt (any case of the names). False when one of them is
// still there afterwards (held or protected).
bool RemoveWorkFiles(data::TDMform &dm, const QString &name);

// Creates work\<name>.dbf with the fields, opens it on the object exclusively and makes its
// index tags. False after a message: the data module's, or "Не могу создать файл " + the file +
// "!!!" with the engine's reason for a tag that cannot be made (the object is then closed).
bool CreateWorkFile(data::TDMform &dm, data::TableObject &object, const QString &name,
                    const std::vector<data::StrucDbf> &fields,
                    const std::function<void(xbase::Table &)> &makeTags);

// The text of the creation failure.
QString CannotCreateText(const QString &name);

} // namespace reports
