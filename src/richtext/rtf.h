// RTF exchange with word processors: text with Cyrillic (\fcharset204, \'xx in code page 1251 and
// \uN), fonts, colours, paragraph alignment and indents, page breaks, page size and margins,
// tables with merges, fills, borders and nested tables, hyperlinks and pictures (PNG, JPEG;
// metafiles kept as opaque bytes).
#pragma once

#include "richtext/document.h"

#include <QByteArray>

namespace richtext {

QByteArray writeRtf(const Document &doc);

// Reads into `doc`, replacing its content. Text and paragraph styles are found in the document's
// style sheet or added to it. On failure `doc` is left untouched and `error` says why.
// `chainLongTables`: long tables are held as chains of shorter ones, which an editor shows at
// once (table_chain.h).
bool readRtf(const QByteArray &data, Document &doc, QString *error, bool chainLongTables = false);

} // namespace richtext
