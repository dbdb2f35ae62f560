// Plain text in the Windows Cyrillic code page (CP1251) or in UTF-16 ("Unicode text").
#pragma once

#include "richtext/document.h"

#include <QByteArray>

namespace richtext {

enum class TextEncoding
{
    Cp1251,
    Utf16
};

// Paragraphs (and table cells) one per line, lines wrapped at `wrap` characters (at a blank
// when there is one), CR LF line ends. UTF-16 is little-endian with a byte-order mark.
// Characters CP1251 lacks become their plain forms where the code-page helpers know one, else "?";
// `replaced` (when given) counts those written as "?", so the user can be told.
QByteArray writePlainText(const Document &doc, TextEncoding encoding, int wrap = 80,
                          int *replaced = nullptr);

// One paragraph per line, in text style 0. UTF-16 is recognised by its byte-order mark (either
// order); without one it is read little-endian.
bool readPlainText(const QByteArray &data, TextEncoding encoding, Document &doc, QString *error);

// Wraps one line at `wrap` characters; used by the writer, exposed for tests.
QStringList wrapLine(const QString &line, int wrap);

} // namespace richtext
