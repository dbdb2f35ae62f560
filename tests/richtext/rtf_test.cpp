// RTF: our own files read back the same, hand-written RTF as word processors write it, and
// damaged input.
#include "fixtures.h"
#include "richtext/rtf.h"
#include "richtext/table.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// What RTF is expected to carry of a table: spans, texts, fills, vertical alignment, lines.
std::string tableSummary(QTextTable *t)
{
    QString out = QStringLiteral("%1x%2\n").arg(t->rows()).arg(t->columns());
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            QTextCursor cur = cell.firstCursorPosition();
            cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            out +=
                QStringLiteral("%1,%2 %3x%4 fill=%5 v=%6 lines=%7 \"%8\"\n")
                    .arg(r)
                    .arg(c)
                    .arg(cell.rowSpan())
                    .arg(cell.columnSpan())
                    .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                                     : "-")
                    .arg(int(f.verticalAlignment()))
                    .arg(f.leftBorderBrush().color().name() + f.topBorderBrush().color().name())
                    .arg(cur.selectedText().replace(QChar::ParagraphSeparator, '|'));
        }
    return out.toStdString();
}

QTextTable *firstTable(const Document &doc)
{
    for (QTextFrame *f : doc.textDocument()->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    return nullptr;
}

// Look of the text style of the fragment holding `text`.
TextStyle styleOfText(const Document &doc, const QString &text)
{
    for (QTextBlock b = doc.textDocument()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == text)
                return doc.styles().textStyle(Document::styleOf(it.fragment().charFormat()));
    ADD_FAILURE() << "no fragment " << text.toStdString();
    return {};
}

} // namespace

TEST(Rtf, TableWithMergesAndCyrillicRoundTrips)
{
    Document doc;
    doc.addParagraph(QStringLiteral("Расчётная ведомость № 5"), 1, 1);
    Table t = doc.addTable(4, 4);
    t.merge(0, 0, 3, 1);
    t.merge(1, 3, 1, 3);
    t.setCellText(0, 0, QStringLiteral("Подразделение\rи должность"), 8, 1);
    t.setCellText(0, 3, QStringLiteral("Сумма"), 8);
    t.setCellText(1, 0, QStringLiteral("Иванов Ёж Щукин"), 0);
    t.setCellText(1, 3, QStringLiteral("Итого: 1 234,56 {руб.} \\ €"), 9, 2);
    t.setCellFill(2, 1, QColor(0xFF, 0xEE, 0xDD));
    t.setCellVAlign(1, 3, VAlign::Middle);
    t.setCellLineColors(2, 2, {Qt::red, Qt::blue, Qt::red, Qt::blue});
    doc.addParagraph(QStringLiteral("Конец"), 0, 0, true);

    const QByteArray rtf = writeRtf(doc);
    EXPECT_TRUE(rtf.contains("\\fcharset204"));
    EXPECT_TRUE(rtf.contains("\\'d0\\'e0\\'f1")) << "Cyrillic as bytes of code page 1251";

    Document back;
    QString error;
    ASSERT_TRUE(readRtf(rtf, back, &error)) << error.toStdString();
    ASSERT_NE(firstTable(back), nullptr);
    EXPECT_EQ(tableSummary(firstTable(back)), tableSummary(t.qtTable()));
    EXPECT_EQ(back.textDocument()->firstBlock().text(), QStringLiteral("Расчётная ведомость № 5"));
    EXPECT_EQ(back.textDocument()->lastBlock().text(), QStringLiteral("Конец"));
    EXPECT_EQ(back.textDocument()->lastBlock().blockFormat().pageBreakPolicy(),
              QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_TRUE(styleOfText(back, QStringLiteral("Сумма")).sameLook(doc.styles().text[8]));
    EXPECT_TRUE(styleOfText(back, QStringLiteral("Расчётная ведомость № 5"))
                    .sameLook(doc.styles().text[1]));
}

TEST(Rtf, PageNestedTablesPicturesAndLinksRoundTrip)
{
    std::unique_ptr<Document> doc = makeFullDocument();
    Document back;
    QString error;
    ASSERT_TRUE(readRtf(writeRtf(*doc), back, &error)) << error.toStdString();

    const PageSetup &p = back.pageSetup();
    EXPECT_TRUE(p.landscape);
    EXPECT_NEAR(p.widthMm, 200, 0.1);
    EXPECT_NEAR(p.heightMm, 280, 0.1);
    EXPECT_NEAR(p.leftMm, 25, 0.1);
    EXPECT_NEAR(p.rightMm, 12.5, 0.1);

    QTextTable *outer = firstTable(back);
    ASSERT_NE(outer, nullptr);
    QTextTable *inner = nullptr;
    for (QTextFrame *f : outer->childFrames())
        inner = qobject_cast<QTextTable *>(f);
    ASSERT_NE(inner, nullptr) << "the nested table survives";
    EXPECT_EQ(inner->rows(), 2);
    EXPECT_EQ(inner->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(inner->parentFrame(), outer);
    EXPECT_EQ(outer->cellAt(2, 0).row(), 2);
    EXPECT_TRUE(outer->cellAt(2, 0).firstCursorPosition() < inner->firstCursorPosition());
    EXPECT_TRUE(inner->lastCursorPosition() < outer->cellAt(2, 0).lastCursorPosition());

    QList<Picture> pics = back.pictures().values();
    QList<Picture> orig = doc->pictures().values();
    auto byName = [](const Picture &a, const Picture &b) {
        return a.resourceName() < b.resourceName();
    };
    std::sort(pics.begin(), pics.end(), byName);
    std::sort(orig.begin(), orig.end(), byName);
    EXPECT_EQ(pics, orig) << "PNG, JPEG and the metafile keep their bytes";

    bool link = false;
    for (QTextBlock b = back.textDocument()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == QStringLiteral("sprrab:123"))
                link = it.fragment().text() == QStringLiteral(" ссылка");
    EXPECT_TRUE(link);
}

TEST(Rtf, ReadsWhatWordProcessorsWrite)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset204 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\*\\generator Writer;}{\\info{\\title \\'cd\\'e5\\'f2}}{\\stylesheet{\\s0 Normal;}}"
        "\\paperw11906\\paperh16838\\margl1134\\margr850\\margt1134\\margb1134\n"
        "\\pard\\qc\\f1\\fs28\\b \\'cf\\'f0\\'e8\\'ea\\'e0\\'e7\\b0  \\uc1\\u8470?5\\par\n"
        "\\pard\\f0\\fs20 Latin \\'e9t\\'e9 {\\cf1 red}\\u-4064? {\\*\\unknown skipped}"
        "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}\\par}";
    Document doc;
    QString error;
    ASSERT_TRUE(readRtf(rtf, doc, &error)) << error.toStdString();
    QTextBlock first = doc.textDocument()->firstBlock();
    EXPECT_EQ(first.text(), QStringLiteral("Приказ №5"));
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const TextStyle bold = styleOfText(doc, QStringLiteral("Приказ"));
    EXPECT_TRUE(bold.bold);
    EXPECT_EQ(bold.size, 14);
    EXPECT_EQ(bold.fontName, QStringLiteral("Arial"));
    EXPECT_EQ(first.next().text(),
              QString("Latin été red") + QChar(0xF020) + QStringLiteral(" link"));
    EXPECT_EQ(styleOfText(doc, QStringLiteral("red")).color, QColor(Qt::red));
    EXPECT_NEAR(doc.pageSetup().widthMm, 210, 0.1);
    EXPECT_NEAR(doc.pageSetup().leftMm, 20, 0.1);
    EXPECT_FALSE(doc.pageSetup().landscape);
}

TEST(Rtf, DamagedInputGivesAnErrorOrAPartialDocumentButNeverHangs)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        bool ok;
    };
    const QByteArray good = writeRtf(*makeFullDocument());
    const Case cases[] = {
        {"empty", "", false},
        {"not rtf", "hello", false},
        {"truncated", good.left(good.size() / 2), false},
        {"deep nesting", "{\\rtf1" + QByteArray(100000, '{'), false},
        {"balanced deep nesting", "{\\rtf1" + QByteArray(300, '{') + QByteArray(300, '}') + "}",
         false},
        {"bin past the end", "{\\rtf1{\\pict\\pngblip\\bin999999999 ab}}", false},
        {"huge number", "{\\rtf1\\fs99999999999999999999 x\\par}", true},
        {"cell without table", "{\\rtf1 a\\cell b\\row c\\nestcell\\nestrow\\par}", true},
        {"wide row", "{\\rtf1\\trowd" + QByteArray("\\cellx1").repeated(1200) + "\\row}", false},
        {"row without cells", "{\\rtf1\\trowd\\cellx100\\cellx50\\row\\par}", true},
        {"bad hex", "{\\rtf1 \\'zz\\'4\\par}", true},
        {"merge chaos",
         "{\\rtf1\\trowd\\clvmrg\\clmrg\\cellx100\\clmgf\\clvmgf\\cellx200\\clmrg"
         "\\cellx300\\intbl a\\cell b\\cell c\\cell\\row\\trowd\\clvmrg\\cellx50"
         "\\clvmrg\\cellx300\\intbl x\\cell y\\cell\\row}",
         true},
    };
    for (const Case &c : cases) {
        Document doc;
        doc.addParagraph(QStringLiteral("прежний текст"));
        QString error;
        const bool ok = readRtf(c.data, doc, &error);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << error.toStdString();
        if (!ok) {
            EXPECT_FALSE(error.isEmpty()) << c.name;
            EXPECT_EQ(doc.textDocument()->toPlainText(), QStringLiteral("прежний текст")) << c.name;
        }
    }
}
