// What the zip writer and reader share: libzip's errors as the user's texts, entry names as
// stored and as read.
#pragma once

#include <QByteArray>
#include <QString>

#include <zip.h>

namespace platform::zipdetail {

// The user's text for a libzip error met on `archive` (and its entry `entry`, when one).
QString ErrorText(zip_error_t *error, const QString &archive, const QString &entry = {});
QString ErrorText(int zipCode, int systemCode, const QString &archive, const QString &entry = {});

// A stored name as text: UTF-8 when the entry says so, else the DOS code page byte by byte; '\'
// becomes '/'.
QString DecodeName(const QByteArray &raw, bool utf8);

// The name with '/' between its components and no separator at its end.
QString NormalizedName(const QString &name);

// The text of the last system error.
QString SystemErrorText(int code);

} // namespace platform::zipdetail
