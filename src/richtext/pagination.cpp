#include "richtext/pagination.h"
#include "richtext/table_chain.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace richtext {

namespace {

// Gives an empty document the page geometry and a layout. Content inserted afterwards is then
// laid out in one pass: a layout created over a full document works lazily in steps, and every
// step after the first starts again at the last checkpoint before a table, laying a long table
// out twice.
void preparePages(QTextDocument &qd, const PageSetup &page)
{
    // Qt repeats the root frame's margins on every page, which gives each page its margins.
    QTextFrameFormat root = qd.rootFrame()->frameFormat();
    root.setLeftMargin(mmToPx(page.leftMm));
    root.setRightMargin(mmToPx(page.rightMm));
    root.setTopMargin(mmToPx(page.topMm));
    root.setBottomMargin(mmToPx(page.bottomMm));
    qd.rootFrame()->setFrameFormat(root);
    qd.setPageSize(page.paperSizePx());
    qd.documentLayout();
}

} // namespace

PageLayout::PageLayout(const Document &doc, PageCaption caption, std::optional<PageSetup> page)
    : page_(page ? *page : doc.pageSetup()), captionFont_(doc.charFormat(caption.textStyle).font()),
      caption_(std::move(caption)), empty_(doc.isEmpty())
{
    if (empty_)
        return;
    flow_ = FlowLayout::build(doc, page_);
    if (flow_)
        return;
    // Qt lays out a copy; long tables an editor holds as chains are laid out as one each.
    const std::unique_ptr<Document> joined = joinedCopy(doc);
    copy_ = (joined ? *joined : doc).clone([this](QTextDocument &qd) { preparePages(qd, page_); });
}

PageLayout::~PageLayout() = default;

int PageLayout::pageCount() const
{
    if (empty_)
        return 0;
    return flow_ ? flow_->pageCount() : copy_->textDocument()->pageCount();
}

QSizeF PageLayout::pageSizePx() const
{
    return page_.paperSizePx();
}

QRectF PageLayout::textRectPx() const
{
    return page_.textRectPx();
}

QString PageLayout::captionText(int page) const
{
    QString text = QStringLiteral("Лист %1 из %2 ").arg(page).arg(pageCount());
    if (!caption_.title.isEmpty())
        text = caption_.title + QLatin1Char(' ') + text;
    return text;
}

void PageLayout::paintPage(QPainter &painter, int page) const
{
    if (page < 1 || page > pageCount())
        return;
    const QSizeF size = pageSizePx();
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    if (flow_) {
        flow_->paintPage(painter, page);
    } else {
        painter.translate(0, -(page - 1) * size.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, (page - 1) * size.height(), size.width(), size.height());
        copy_->textDocument()->documentLayout()->draw(&painter, ctx);
        paintQtParagraphBorders(painter, *copy_->textDocument(), ctx.clip);
    }
    painter.restore();

    if (!caption_.enabled)
        return;
    // Centred over the text area, its bottom 10 units above the text's top. Laid out as the
    // text is, in layout units: a font drawn straight onto a printer takes the printer's
    // resolution for its points and came out three times too large.
    painter.save();
    painter.setPen(Qt::black);
    QTextLayout layout(captionText(page), captionFont_);
    layout.setTextOption(QTextOption(Qt::AlignHCenter));
    const QRectF text = textRectPx();
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(text.width());
    layout.endLayout();
    layout.draw(&painter, QPointF(text.left(), text.top() - line.height() - 10));
    painter.restore();
}

bool printDocument(const Document &doc, QPrinter &printer, const PrintOptions &options,
                   QString *error)
{
    return printPages(PageLayout(doc, options.caption, options.page), printer, options, error);
}

bool printPages(const PageLayout &pages, QPrinter &printer, const PrintOptions &options,
                QString *error)
{
    const int count = pages.pageCount();
    if (count == 0)
        return true;
    const int from = options.fromPage > 0 ? std::min(options.fromPage, count) : 1;
    const int to = options.toPage > 0 ? std::clamp(options.toPage, from, count) : count;
    const PageSetup &setup = pages.pageSetup();
    printer.setDocName(options.jobTitle);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(setup.widthMm, setup.heightMm), QPageSize::Millimeter));
    printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // The copies are painted here; the printer must not repeat them.
    printer.setCopyCount(1);

    std::vector<int> sequence;
    const int copies = std::max(1, options.copies);
    if (options.collate) {
        for (int c = 0; c < copies; ++c)
            for (int p = from; p <= to; ++p)
                sequence.push_back(p);
    } else {
        for (int p = from; p <= to; ++p)
            for (int c = 0; c < copies; ++c)
                sequence.push_back(p);
    }
    if (!paintPages(printer, printer.resolution(), pages, sequence)) {
        if (error)
            *error = QStringLiteral("Не удаётся начать печать на принтере \"%1\"")
                         .arg(printer.printerName());
        return false;
    }
    return true;
}

bool paintPages(QPagedPaintDevice &device, int resolution, const PageLayout &pages,
                const std::vector<int> &sequence)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double scale = resolution / kLayoutDpi;
    for (size_t i = 0; i < sequence.size(); ++i) {
        if (i > 0)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        pages.paintPage(painter, sequence[i]);
        painter.restore();
    }
    painter.end();
    return true;
}

} // namespace richtext
