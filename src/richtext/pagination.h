// Pages of a document as they are printed: the content laid out on the page size with the
// margins, an optional caption above every page ("Лист n из m"), and drawing of one page.
// Printing, PDF export and the preview all draw through this class, so they show the pages
// that were counted. Paragraphs and tables are laid out by our own FlowLayout; a document with
// content it does not handle (tables inside cells, pictures, lists) is laid out by Qt on a copy.
#pragma once

#include "richtext/document.h"
#include "richtext/flow_layout.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace richtext {

struct PageCaption
{
    bool enabled = false;
    QString title;      // put before "Лист n из m" with a blank
    int textStyle = 10; // the caption's font
};

class PageLayout
{
public:
    // `page`: the sheet to lay out on instead of the document's own (a window that prints in
    // another orientation than the document was saved in).
    explicit PageLayout(const Document &doc, PageCaption caption = {},
                        std::optional<PageSetup> page = {});
    ~PageLayout();

    int pageCount() const;
    QSizeF pageSizePx() const; // the sheet, in layout units
    QRectF textRectPx() const; // inside the margins
    const PageSetup &pageSetup() const { return page_; }
    bool isEmpty() const { return empty_; }
    // "Лист 2 из 5 ", after the title and a blank when there is one; `page` counts from 1.
    QString captionText(int page) const;
    // Draws page `page` (from 1) with its top-left corner at the painter's origin, in layout
    // units; the caller scales the painter to its device.
    void paintPage(QPainter &painter, int page) const;
    // Our own layout of the pages; nullptr when Qt laid them out.
    const FlowLayout *flowLayout() const { return flow_.get(); }

private:
    std::unique_ptr<FlowLayout> flow_;
    std::unique_ptr<Document> copy_; // laid out by Qt when flow_ cannot be built
    PageSetup page_;
    QFont captionFont_;
    PageCaption caption_;
    bool empty_ = false;
};

struct PrintOptions
{
    int fromPage = 0; // from 1; 0 with toPage 0: every page
    int toPage = 0;
    int copies = 1;
    bool collate = true;
    PageCaption caption;
    QString jobTitle = QStringLiteral("Документ");
    std::optional<PageSetup> page; // the sheet, when not the document's own
};

// Prints through a QPrinter set up by the caller (printer name or output file). The printer
// takes the document's sheet size and orientation. An empty document prints nothing and counts
// as done. Returns false with a message when the printer cannot start.
bool printDocument(const Document &doc, QPrinter &printer, const PrintOptions &options,
                   QString *error);
// The same for pages already laid out (their caption and sheet; options.page is not used).
bool printPages(const PageLayout &pages, QPrinter &printer, const PrintOptions &options,
                QString *error);

// Paints the pages of `sequence` (from 1, repeats allowed) one per sheet of a device set up
// for the layout's sheet at `resolution` dots per inch; false when painting cannot start.
bool paintPages(QPagedPaintDevice &device, int resolution, const PageLayout &pages,
                const std::vector<int> &sequence);

} // namespace richtext
