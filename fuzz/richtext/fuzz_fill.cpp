// A template of any shape, filled as a report fills it: the RTF reader's document gets its
// first table found by a label and extended below the label's row with text in every cell of
// the new rows, copies of its tables put in place of a marker, and a value that holds its own
// marker typed over the rest, and a report's rows appended to every table; what comes out must
// write and read back as our .rvf, the same whether the rows are held back from Qt or in it.
#include "fuzz_common.h"
#include "richtext/content_copy.h"
#include "richtext/rtf.h"
#include "richtext/rvf_format.h"
#include "richtext/search.h"
#include "richtext/table.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kLabel = QStringLiteral("LABEL");
const QString kMarker = QStringLiteral("FIELD");

// FINDTABLE and INSERTROWSBELOW with SETVALUECELL on what it found.
void fillFoundTable(richtext::Document &doc)
{
    doc.moveCaretToStart();
    if (!richtext::findNext(doc, kLabel))
        return;
    std::optional<richtext::Table> t = doc.tableAtCaret();
    if (!t)
        return;
    const QTextTableCell cell = t->qtTable()->cellAt(doc.caret().selectionStart());
    const int bottom = cell.row() + cell.rowSpan() - 1;
    t->insertRows(bottom + 1, 2, bottom);
    for (int r = bottom + 1; r <= bottom + 2; ++r)
        for (int c = 0; c < t->columns(); ++c)
            t->appendCellText(r, c, QStringLiteral("a\rb"), 1, 1);
    if (t->canMerge(bottom + 1, 0, 1, 2))
        t->merge(bottom + 1, 0, 1, 2);
}

// A table of the document alone in a document of its own, as a created table is placed.
std::unique_ptr<richtext::Document> firstTableCopy(const richtext::Document &doc)
{
    for (QTextFrame *f : doc.textDocument()->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f)) {
            auto copy = std::make_unique<richtext::Document>(doc.styles());
            if (!richtext::copyTable(*t, *copy->textDocument()))
                return nullptr;
            return copy;
        }
    return nullptr;
}

// A report's rows on every table of the document: rows appended like the last one and like the
// first, with text, a fill, cell lines and a merged caption, held back from Qt. Written while
// held and written again once they are in Qt, the file must be the same.
void appendReportRows(richtext::Document &doc)
{
    std::vector<richtext::Table> tables;
    for (QTextFrame *f : doc.textDocumentAsIs()->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            tables.emplace_back(&doc, t);
    for (richtext::Table &t : tables) {
        const int first = t.rows();
        t.insertRows(first, 1, first - 1);
        t.insertRows(first + 1, 1, 0);
        t.insertRows(first + 2, 1, first);
        for (int c = 0; c < t.columns(); ++c) {
            t.setCellText(first, c, QStringLiteral("1\r2"), c % 3, c % 4);
            t.setCellLineColor(first + 1, c, Qt::red);
            t.setCellVAlign(first + 2, c, richtext::VAlign::Bottom);
        }
        t.setCellFill(first + 2, 0, Qt::yellow);
        if (t.columns() > 1)
            t.merge(first + 2, 0, 2, 1);
        t.setCellText(first + 2, 0, QStringLiteral("Итого"), 2, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    richtext::Document doc;
    QString error;
    if (!richtext::readRtf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), doc,
                           &error))
        return 0;
    fillFoundTable(doc);
    doc.moveCaretToStart();
    if (const std::unique_ptr<richtext::Document> table = firstTableCopy(doc))
        richtext::replaceWithDocument(doc, kMarker, *table, {}, 2);
    doc.moveCaretToStart();
    richtext::replaceText(doc, kMarker, kMarker + QStringLiteral(" ") + kMarker);

    appendReportRows(doc);
    const QByteArray held = richtext::writeRvf(doc);
    doc.textDocument(); // the rows go into Qt
    if (richtext::writeRvf(doc) != held) {
        std::fprintf(stderr, "rows held back are written otherwise than from Qt\n");
        std::abort();
    }

    richtext::Document back;
    if (!richtext::readRvf(held, back, &error)) {
        std::fprintf(stderr, "written .rvf does not read back: %s\n", qPrintable(error));
        std::abort(); // what we write we must read
    }
    return 0;
}
