// Documents shared by the file-format tests.
#pragma once

#include "richtext/document.h"

#include <memory>

// A document with every feature the layer makes: redefined and added styles, paragraph styles
// with indents, page breaks, a hyperlink, pictures (PNG, JPEG and an opaque metafile), a table
// with merges both ways, fills, per-cell lines, alignment, rotation, spacing, fixed and
// automatic column widths and a nested table, and a landscape page.
std::unique_ptr<richtext::Document> makeFullDocument();

// What only version 2 of .rvf holds: line spacing, paragraph fills and borders, numbered and
// bulleted lists (one going on over a paragraph added later, one started anew), a horizontal
// line, table cells with lines on some sides only.
std::unique_ptr<richtext::Document> makeParagraphFeatureDocument();

// Small pictures of each kind.
QByteArray pngBytes(int w = 4, int h = 3);
QByteArray jpegBytes(int w = 8, int h = 8);

QByteArray readAll(const QString &path);
// Pages in a PDF file's bytes.
int pdfPages(const QByteArray &pdf);
