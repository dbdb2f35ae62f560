// The file and print dialogs of the document window, and the small dialogs of its editor
// commands (find and replace, a new table, page set-up, a link, a symbol).
#pragma once

#include "reports/document/print_form_logic.h"

#include <QString>

class QWidget;

namespace richtext {
struct PageSetup;
}

namespace reports {

class QtDocumentDialogs : public DocumentDialogs
{
public:
    explicit QtDocumentDialogs(QWidget *parent) : parent_(parent) {}
    bool chooseSaveFile(const QStringList &filters, int &index, QString &path) override;
    bool chooseOpenFile(const QStringList &filters, int &index, QString &path) override;
    bool choosePrint(QPrinter &printer, PrintChoice &choice) override;

private:
    QWidget *parent_;
};

// Rows and columns of a new table; false when cancelled.
bool AskTableSize(QWidget *parent, int &rows, int &cols);
// Margins, sheet size and orientation; false when cancelled.
bool AskPageSetup(QWidget *parent, richtext::PageSetup &page);
// The text and the address of a link.
bool AskHyperlink(QWidget *parent, QString &text, QString &target);
// One character to insert.
bool AskSymbol(QWidget *parent, QString &symbol);

} // namespace reports
