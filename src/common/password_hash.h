// Stored passwords of operators.
//
// One text field of at most 100 characters keeps two salted PBKDF2-SHA-256 hashes of the
// trimmed password: one of the password as typed and one of it with the Latin letters
// upper-cased, so that a base whose login ignores case can check either way without the
// password itself being stored. Format (Base64 without padding, '$' between the parts):
//
//   p1$<iterations>$<salt, 12 bytes>$<hash as typed, 24 bytes>$<hash upper-cased, 24 bytes>
//
// for example "p1$60000$...16 chars...$...32 chars...$...32 chars..." (about 92 characters).
#pragma once

#include <QString>

namespace common {

QString HashPassword(const QString &password);

// True when `password` matches `stored`. With ignoreCase the Latin letters of the typed password
// are upper-cased and checked against the upper-cased hash (Cyrillic letters stay
// case-sensitive). A text that is not such a hash never matches.
bool VerifyPassword(const QString &stored, const QString &password, bool ignoreCase);

// True when the text has the hash format above.
bool IsPasswordHash(const QString &stored);

} // namespace common
