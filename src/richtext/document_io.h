// Documents in files: our .rvf and RTF chosen by the extension, plain text, and export to PDF,
// ODT and HTML. Files are written to a temporary name and renamed over the old one, so a failed
// write never leaves half a file.
#pragma once

#include "richtext/document.h"
#include "richtext/pagination.h"
#include "richtext/plain_text.h"

namespace richtext {

// ".rvf" or ".rtf" (any case); anything else is refused with a message. `chainLongTables`: for
// an editor, long tables are held as chains of shorter ones (table_chain.h).
bool loadDocumentFile(const QString &path, Document &doc, QString *error,
                      bool chainLongTables = false);
// ".rvf", ".rtf" or ".txt" (code page 1251, wrapped at 80).
bool saveDocumentFile(const Document &doc, const QString &path, QString *error);

bool saveTextFile(const Document &doc, const QString &path, TextEncoding encoding, QString *error);
// `page`: the sheet when not the document's own (another orientation).
bool exportPdf(const Document &doc, const QString &path, const PageCaption &caption, QString *error,
               std::optional<PageSetup> page = {});
bool exportOdt(const Document &doc, const QString &path, QString *error);
// One sheet: each top-level table as cells with its merges, column widths, fonts, fills and
// lines; each paragraph outside tables one row in column A.
bool exportXlsx(const Document &doc, const QString &path, QString *error);
// HTML with the given title; pictures are written beside it as <imagePrefix><n>.<ext>.
bool exportHtml(const Document &doc, const QString &path, const QString &title,
                const QString &imagePrefix, QString *error);

// The bytes of a file a document is read from: a regular file (a link to one followed) of at
// most the size a document may have. A FIFO, a device, a folder or a larger file is refused
// with its name, without waiting and without reading it on.
bool readFileWhole(const QString &path, QByteArray &bytes, QString *error);

// Writes bytes through a temporary file renamed over `path`.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

} // namespace richtext
