// Our own document format, ".rvf": one self-contained file with the text, styles, tables,
// pictures and page setup of a document. The layout is described in README.md. Memo fields
// hold the same bytes.
#pragma once

#include "richtext/document.h"

#include <QByteArray>

namespace richtext {

// The first line of every .rvf file. A document is written as version 1 unless it uses what
// only version 2 holds (lists, line spacing, paragraph fills and borders, horizontal lines,
// cells with lines on some sides only), so programs that read version 1 still read it.
inline constexpr char kRvfSignature[] = "MARDIAN-RVF";
inline constexpr int kRvfVersion = 2;

QByteArray writeRvf(const Document &doc);

// Reads into `doc`, replacing its content; on failure `doc` is left untouched and `error` says
// why (in Russian, for the user). `chainLongTables`: long tables are held as chains of shorter
// ones, which an editor shows at once (table_chain.h).
bool readRvf(const QByteArray &data, Document &doc, QString *error, bool chainLongTables = false);

} // namespace richtext
