// A small read-only viewer of a Document (for tests and simple windows). It shows the
// document's own QTextDocument, so changes to the document show at once.
#pragma once

#include "richtext/document.h"

#include <QTextEdit>

namespace richtext {

class DocumentView : public QTextEdit
{
    Q_OBJECT
public:
    explicit DocumentView(QWidget *parent = nullptr);
    // The document must outlive the view or be replaced first.
    void setRichDocument(Document *doc);
    Document *richDocument() const { return doc_; }

private:
    Document *doc_ = nullptr;
};

} // namespace richtext
