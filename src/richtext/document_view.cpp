/*
 * Shows a document in a read-only widget with selectable text and clickable links.
 */
#include "richtext/document_view.h"

#include <QTextDocument>

namespace richtext {

DocumentView::DocumentView(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                            Qt::LinksAccessibleByMouse);
}

void DocumentView::setRichDocument(Document *doc)
{
    doc_ = doc;
    // textDocument() puts held-back table rows in first, so they are shown too.
    setDocument(doc ? doc->textDocument() : nullptr);
}

} // namespace richtext
