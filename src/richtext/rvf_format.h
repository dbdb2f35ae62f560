// Our own document format, ".rvf": one self-contained file with the text, styles, tables,
// pictures and page setup of a document. The layout is described in README.md. Memo fields
// hold the same bytes.
#pragma once

#include "richtext/document.h"

#include <QByteArray>

namespace richtext {

// The first line of every .rvf file.
inline constexpr char kRvfSignature[] = "MARDIAN-RVF";
inline constexpr int kRvfVersion = 1;

QByteArray writeRvf(const Document &doc);

// Reads into `doc`, replacing its content; on failure `doc` is left untouched and `error` says
// why (in Russian, for the user).
bool readRvf(const QByteArray &data, Document &doc, QString *error);

} // namespace richtext
