// The marker a base gets once every index file in it was built by this program. Index files
// made by another program may order their keys by other bytes; a base without the marker has
// its indexes rebuilt on first open (TDMform::EnsureOwnIndexes).
#pragma once

#include <QString>

namespace data {

// The marker's file name inside the base's DBF folder.
QString OwnIndexMarkerName();
bool HasOwnIndexMarker(const QString &baseFolder);
// Writes the marker into baseFolder/DBF; false when it cannot be written.
bool WriteOwnIndexMarker(const QString &baseFolder);

} // namespace data
