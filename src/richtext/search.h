// Search and replace through a document (tables and nested tables included) and moving whole
// documents into one another.
#pragma once

#include "richtext/document.h"

#include <memory>

namespace richtext {

struct SearchOptions
{
    bool caseSensitive = true;
    bool wholeWord = true;
    // Characters that end a word besides paragraph ends. Anything else (a dot, say) is part of
    // the word, so "Сумма" is not found in "Сумма.".
    QString delimiters = QStringLiteral(" ,");
};

// Searches forward from the end of the caret's selection; a hit becomes the caret's selection.
bool findNext(Document &doc, const QString &what, const SearchOptions &options = {});

// Replaces hits from the caret on, at most `maxCount` of them (0: all), each by `text` in the
// hit's own format; the search goes on after the inserted text. Returns the number replaced.
int replaceText(Document &doc, const QString &what, const QString &text,
                const SearchOptions &options = {}, int maxCount = 0);

// The same, each hit replaced by the whole content of `with` (tables included).
int replaceWithDocument(Document &doc, const QString &what, const Document &with,
                        const SearchOptions &options = {}, int maxCount = 0);

// Inserts the content of `from` at a cursor of `to`. Text styles of `from` are mapped onto equal
// styles of `to` (added when missing); pictures come along. The cursor ends after the content.
void insertDocument(Document &to, QTextCursor &cursor, const Document &from);
void insertDocumentAtCaret(Document &to, const Document &from);
// Appends `from` at the end of `to`, optionally starting on a new page.
void appendDocument(Document &to, const Document &from, bool pageBreak = false);

// The selection of a cursor as a document of its own, with the source's styles, page setup and
// pictures (what is copied to the clipboard, and what "print the selection" prints).
std::unique_ptr<Document> copySelection(const Document &doc, const QTextCursor &selection);

} // namespace richtext
