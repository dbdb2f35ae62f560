// Copying the content of one Qt document into an empty one, table by table and paragraph by
// paragraph. Qt's own route (QTextDocumentFragment) copies everything twice, through a scratch
// document, and adds the cells of a table one at a time; for a report of many thousand rows that
// was a quarter of the time to paginate it.
#pragma once

class QTextDocument;
class QTextTable;

namespace richtext {

// Copies the content of `from` into `to`, which must be empty, keeping every block, character,
// table and cell format. Returns false, leaving `to` untouched, when `from` holds frames other
// than tables or lists, which this copy does not know; the caller then copies through Qt.
bool copyContent(const QTextDocument &from, QTextDocument &to);
// The same for one table and what its cells hold (a report places a table made elsewhere).
bool copyTable(const QTextTable &from, QTextDocument &to);

} // namespace richtext
