// Long tables held as chains of shorter Qt tables.
//
// Qt lays a table out whole, every cell of it, before it shows any part of it, and again after
// each change inside it, while it lays the rest of a document out lazily, a screen at a time. A
// report table of ten thousand rows kept the editor from showing its first page for seconds. A
// long table read for an editor is therefore put into Qt as a chain of tables of a few hundred
// rows, cut only between rows no merged cell joins: between two of them stands an empty
// paragraph of no height (the joint, `kTableSeam`), and each table after the first is marked
// `kTableContinues` and pulled up over the joint so the rows meet as in one table.
//
// To everything that reads the document a chain is one table: the .rvf writer and our page
// layout read it as one; the other writers and exports work on a copy with the chains joined
// (`joinedCopy`); editing commands on a whole table join the caret's chain first
// (`joinTableChain`). A joint that gets text or a look of its own is an ordinary paragraph and
// ends the chain there.
#pragma once

#include "richtext/document.h"

#include <QJsonArray>
#include <QTextFrame>
#include <QTextTableFormat>

#include <memory>
#include <vector>

class QTextTable;

namespace richtext {

// Tables of more rows than this are read as chains, of about kChainRows rows each.
inline constexpr int kChainFromRows = 500;
inline constexpr int kChainRows = 200;

// A cell merged down: its first row and how many rows it spans.
struct MergedDown
{
    int row, rowSpan;
};

// The first rows of each table of the chain: cuts about every kChainRows rows, moved down past
// rows that a cell merged down joins to the row above; a single {0} when the table stays whole.
std::vector<int> chainCuts(int rows, const std::vector<MergedDown> &merges);
// The same for the cells of a table as the .rvf file lists them ("r" and "rs").
std::vector<int> chainCuts(int rows, const QJsonArray &cells);

// The format of a table after the first of a chain, made from the first's; and of the joint.
QTextTableFormat continuingFormat(QTextTableFormat first);
QTextBlockFormat seamFormat(int paraStyle);

bool isTableSeam(const QTextBlock &block);

// At a table item of a frame's iteration: the tables of the chain it starts (just the one when
// it starts none); `it` is left at the last of them.
std::vector<QTextTable *> readChain(QTextFrame::iterator &it);

bool hasTableChains(const Document &doc);
// A copy of the document with every chain one Qt table; null when it has none.
std::unique_ptr<Document> joinedCopy(const Document &doc);

// Whether the cursor stands in a table of a chain (not in a table inside one of its cells).
bool inTableChain(const Document &doc, const QTextCursor &cursor);
// For commands on a whole table: when the cursor stands in a table of a chain, makes the chain
// one table in Qt (one undo step) and returns a cursor on the same cells (the selected ones,
// else the caret's); else the cursor as it is.
QTextCursor wholeTableAt(Document &doc, const QTextCursor &cursor);

} // namespace richtext
