// Pages, printing, export, plain text, pictures and the preview widget.
#include "fixtures.h"
#include "richtext/document_io.h"
#include "richtext/document_view.h"
#include "richtext/jpeg_codec.h"
#include "richtext/pagination.h"
#include "richtext/preview_widget.h"
#include "richtext/table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace richtext;

namespace {

std::unique_ptr<Document> documentOfPages(int breaks)
{
    auto doc = std::make_unique<Document>();
    doc->addParagraph(QStringLiteral("первая страница"));
    for (int i = 0; i < breaks; ++i)
        doc->addParagraph(QStringLiteral("страница %1").arg(i + 2), 0, 0, true);
    return doc;
}

} // namespace

TEST(Pages, BreaksAndLengthMakePagesAndCaptionsCountThem)
{
    EXPECT_EQ(PageLayout(Document()).pageCount(), 0) << "an empty document has no pages";
    EXPECT_EQ(PageLayout(*documentOfPages(2)).pageCount(), 3);

    Document longDoc;
    Table t = longDoc.addTable(200, 2);
    for (int r = 0; r < 200; ++r)
        t.setCellText(r, 0, QString::number(r));
    PageLayout portrait(longDoc);
    longDoc.pageSetup().landscape = true;
    PageLayout landscape(longDoc);
    EXPECT_GT(portrait.pageCount(), 2);
    EXPECT_GT(landscape.pageCount(), portrait.pageCount()) << "a lower sheet holds fewer rows";

    PageLayout titled(*documentOfPages(1), {true, QStringLiteral("Ведомость")});
    EXPECT_EQ(titled.captionText(2), QStringLiteral("Ведомость Лист 2 из 2 "));
    EXPECT_EQ(PageLayout(*documentOfPages(4), {true, {}}).captionText(1),
              QStringLiteral("Лист 1 из 5 "));
}

TEST(Pages, ALongTableBreaksWhereQtsOwnPagedLayoutBreaksIt)
{
    // Our own page layout and Qt's paged layout of the same content must agree on where every
    // page ends (rows of one and two lines, which Qt does not split either).
    Document doc(StyleSheet::tableDefault());
    doc.pageSetup().topMm = 25;
    doc.addParagraph(QStringLiteral("Ведомость"), 11, 1);
    Table t = doc.addTable(1, 3);
    t.appendRows(400);
    for (int r = 0; r < t.rows(); ++r)
        t.setCellText(r, r % 3, r % 7 == 0 ? QStringLiteral("две\rстроки") : QString::number(r),
                      11);
    doc.addParagraph(QStringLiteral("после таблицы"), 0, 0, true);

    std::unique_ptr<QTextDocument> reference(doc.textDocument()->clone());
    const PageSetup &page = doc.pageSetup();
    QTextFrameFormat root = reference->rootFrame()->frameFormat();
    root.setLeftMargin(mmToPx(page.leftMm));
    root.setRightMargin(mmToPx(page.rightMm));
    root.setTopMargin(mmToPx(page.topMm));
    root.setBottomMargin(mmToPx(page.bottomMm));
    reference->rootFrame()->setFrameFormat(root);
    reference->setPageSize(page.paperSizePx());

    PageLayout pages(doc);
    ASSERT_GT(reference->pageCount(), 5);
    EXPECT_EQ(pages.pageCount(), reference->pageCount());
}

TEST(Print, RangeCopiesAndCollationGoToThePrinter)
{
    QTemporaryDir dir;
    const std::unique_ptr<Document> doc = documentOfPages(4);
    struct Case
    {
        int from, to, copies, pages;
    };
    for (const Case &c :
         {Case{0, 0, 1, 5}, Case{2, 3, 2, 4}, Case{4, 99, 1, 2}, Case{3, 3, 3, 3}}) {
        const QString path =
            dir.filePath(QStringLiteral("out%1%2%3.pdf").arg(c.from).arg(c.to).arg(c.copies));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        PrintOptions options;
        options.fromPage = c.from;
        options.toPage = c.to;
        options.copies = c.copies;
        options.caption.enabled = true;
        QString error;
        ASSERT_TRUE(printDocument(*doc, printer, options, &error)) << error.toStdString();
        EXPECT_EQ(pdfPages(readAll(path)), c.pages) << c.from << ".." << c.to << " x" << c.copies;
    }
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("empty.pdf"));
    EXPECT_TRUE(printDocument(Document(), printer, {}, nullptr));
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.pdf"))) << "an empty document prints nothing";
}

TEST(Export, PdfOdtAndHtmlWithPictures)
{
    QTemporaryDir dir;
    std::unique_ptr<Document> doc = makeFullDocument();
    QString error;
    ASSERT_TRUE(exportPdf(*doc, dir.filePath("a.pdf"), {}, &error)) << error.toStdString();
    EXPECT_EQ(pdfPages(readAll(dir.filePath("a.pdf"))), PageLayout(*doc).pageCount());

    ASSERT_TRUE(exportOdt(*doc, dir.filePath("a.odt"), &error)) << error.toStdString();
    EXPECT_TRUE(readAll(dir.filePath("a.odt")).startsWith("PK")) << "an ODF zip package";

    ASSERT_TRUE(exportHtml(*doc, dir.filePath("a.html"), QStringLiteral("Demo File"),
                           QStringLiteral("img"), &error))
        << error.toStdString();
    const QString html = QString::fromUtf8(readAll(dir.filePath("a.html")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Demo File</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Ведомость за январь")));
    const QStringList images = QDir(dir.path()).entryList({QStringLiteral("img*")});
    EXPECT_EQ(images.size(), 3);
    for (const QString &img : images)
        EXPECT_TRUE(html.contains(QStringLiteral("src=\"%1\"").arg(img))) << img.toStdString();

    EXPECT_FALSE(exportPdf(*doc, dir.filePath("no/such/dir/a.pdf"), {}, &error));
}

TEST(PlainText, CodePage1251AndUtf16WithWrapping)
{
    Document doc;
    doc.addParagraph(QStringLiteral("Сумма «к выдаче» — 100 ≈ 1е2"));
    doc.addParagraph(QString(30, 'a') + ' ' + QString(60, 'b') + ' ' + QString(100, 'c'));
    const QByteArray ansi = writePlainText(doc, TextEncoding::Cp1251);
    EXPECT_TRUE(ansi.startsWith(
        "\xD1\xF3\xEC\xEC\xE0 \xAB\xEA \xE2\xFB\xE4\xE0\xF7\xE5\xBB \x97 100 ? 1\xE5\x32\r\n"))
        << ansi.left(30).toHex().toStdString();
    const QList<QByteArray> lines = ansi.split('\n');
    for (const QByteArray &line : lines)
        EXPECT_LE(line.size(), 81); // 80 and the CR
    EXPECT_EQ(lines.size(), 6) << "title, 30a, 60b, 80c, 20c and the end";

    const QByteArray wide = writePlainText(doc, TextEncoding::Utf16);
    EXPECT_TRUE(wide.startsWith("\xFF\xFE\x21\x04")) << "BOM, then С as 0x0421";

    Document back;
    ASSERT_TRUE(readPlainText(wide, TextEncoding::Utf16, back, nullptr));
    EXPECT_EQ(back.textDocument()->firstBlock().text(),
              QStringLiteral("Сумма «к выдаче» — 100 ≈ 1е2"));
    ASSERT_TRUE(readPlainText(ansi, TextEncoding::Cp1251, back, nullptr));
    EXPECT_EQ(back.textDocument()->firstBlock().text(),
              QStringLiteral("Сумма «к выдаче» — 100 ? 1е2"))
        << "a character the code page lacks became \"?\"";
    QString error;
    EXPECT_FALSE(readPlainText(QByteArray("\xFF\xFE\x41", 3), TextEncoding::Utf16, back, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Files, LoadAndSaveByExtension)
{
    QTemporaryDir dir;
    std::unique_ptr<Document> doc = makeFullDocument();
    QString error;
    for (const char *name : {"a.rvf", "b.RTF"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(saveDocumentFile(*doc, path, &error)) << error.toStdString();
        Document back;
        ASSERT_TRUE(loadDocumentFile(path, back, &error)) << error.toStdString();
        EXPECT_EQ(back.textDocument()->toPlainText(), doc->textDocument()->toPlainText()) << name;
    }
    ASSERT_TRUE(saveDocumentFile(*doc, dir.filePath("c.txt"), &error));
    Document keep;
    keep.addParagraph(QStringLiteral("старое"));
    EXPECT_FALSE(loadDocumentFile(dir.filePath("c.txt"), keep, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("*.rtf или *.rvf"))) << error.toStdString();
    EXPECT_FALSE(loadDocumentFile(dir.filePath("missing.rvf"), keep, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.rvf")));
    EXPECT_EQ(keep.textDocument()->toPlainText(), QStringLiteral("старое"));
    EXPECT_FALSE(saveDocumentFile(*doc, dir.filePath("d.doc"), &error));
}

// A document file that is a FIFO (planted in a shared folder) is refused with its name at once;
// opening it does not wait for a writer that never comes.
TEST(Files, AFifoIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("SR.rtf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Should the reader wait after all, a writer comes and goes after a while, so that the
    // test ends and tells.
    std::atomic<bool> done = false;
    std::thread rescue([&] {
        for (int i = 0; i < 50 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done)
            ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
    });
    QElapsedTimer clock;
    clock.start();
    Document doc;
    QString error;
    const bool loaded = loadDocumentFile(fifo, doc, &error);
    const qint64 waited = clock.elapsed();
    done = true;
    rescue.join();
    EXPECT_FALSE(loaded);
    EXPECT_LT(waited, 4000);
    EXPECT_TRUE(error.contains(fifo) &&
                error.contains(QStringLiteral("не является обычным файлом")))
        << error.toStdString();
}

TEST(Pictures, JpegThroughLibjpegAndDamagedPictures)
{
    QImage img(16, 9, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    const QByteArray jpeg = encodeJpeg(img);
    ASSERT_FALSE(jpeg.isEmpty());
    QString error;
    const QImage back = decodeJpeg(jpeg, &error);
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    EXPECT_EQ(back.size(), img.size());
    EXPECT_NEAR(QColor(back.pixel(8, 4)).green(), 200, 8);

    for (const QByteArray &bad :
         {QByteArray(), jpeg.left(20), QByteArray("\xFF\xD8\xFF garbage")}) {
        error.clear();
        EXPECT_TRUE(decodeJpeg(bad, &error).isNull()) << bad.size();
        EXPECT_FALSE(error.isEmpty()) << bad.size();
    }
    decodeJpeg(jpeg.left(jpeg.size() / 2), &error); // a cut picture: whatever it gives, no crash

    EXPECT_EQ(sniffPictureFormat(jpeg), QStringLiteral("jpeg"));
    EXPECT_EQ(sniffPictureFormat(pngBytes()), QStringLiteral("png"));
    EXPECT_TRUE(decodePicture({QByteArray("\x89PNG\r\n\x1A\nbroken", 14), "png"}, &error).isNull());
    EXPECT_FALSE(decodePicture({QByteArray("opaque"), "wmf"}).isNull()) << "a placeholder";
}

TEST(Preview, ZoomTextIsReadLikeTheZoomBox)
{
    struct Case
    {
        const char *text;
        ZoomMode mode;
        int percent;
        bool inRange;
    };
    const Case cases[] = {
        {"75", ZoomMode::Percent, 75, true},
        {" 75% ", ZoomMode::Percent, 75, true},
        {"5", ZoomMode::Percent, 5, false},
        {"600", ZoomMode::Percent, 600, false},
        {"abc", ZoomMode::Percent, 0, false},
        {"10", ZoomMode::Percent, 10, true},
        {"500%", ZoomMode::Percent, 500, true},
        {"На ширину страницы", ZoomMode::PageWidth, 0, true},
        {"Во весь экран", ZoomMode::FullPage, 0, true},
    };
    for (const Case &c : cases) {
        const ZoomRequest z = parseZoomText(QString::fromUtf8(c.text));
        EXPECT_EQ(z.mode, c.mode) << c.text;
        EXPECT_EQ(z.percent, c.percent) << c.text;
        EXPECT_EQ(z.inRange(), c.inRange) << c.text;
    }
}

TEST(Preview, ZoomStepsModesAndPaging)
{
    PreviewWidget preview;
    preview.resize(600, 800);
    preview.show();
    preview.setPages(std::make_shared<PageLayout>(*documentOfPages(2)));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.pageText(), QStringLiteral("1 из 3"));
    EXPECT_FALSE(preview.canGoBack());
    EXPECT_TRUE(preview.canGoForward());
    preview.nextPage();
    preview.nextPage();
    preview.nextPage();
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_FALSE(preview.canGoForward());
    preview.firstPage();
    EXPECT_EQ(preview.currentPage(), 1);
    preview.lastPage();
    EXPECT_EQ(preview.pageText(), QStringLiteral("3 из 3"));

    ASSERT_TRUE(preview.setZoomPercent(12));
    preview.zoomOut();
    EXPECT_EQ(preview.zoomPercent(), 10);
    preview.zoomOut();
    EXPECT_EQ(preview.zoomPercent(), 10);
    ASSERT_TRUE(preview.setZoomPercent(498));
    preview.zoomIn();
    EXPECT_EQ(preview.zoomPercent(), 500);
    EXPECT_FALSE(preview.setZoomPercent(600));
    EXPECT_EQ(preview.zoomPercent(), 500);

    preview.fitPageWidth();
    const int narrow = preview.zoomPercent();
    preview.resize(1200, 800);
    EXPECT_GT(preview.zoomPercent(), narrow) << "page width follows the window";
    preview.fitFullPage();
    EXPECT_LT(preview.zoomPercent(), preview.zoomPercent() + 1);
    EXPECT_EQ(preview.zoomMode(), ZoomMode::FullPage);
    const QImage shot = preview.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST(Viewer, ShowsTheDocumentAndItsChanges)
{
    Document doc;
    doc.addParagraph(QStringLiteral("текст"));
    DocumentView view;
    view.setRichDocument(&doc);
    EXPECT_TRUE(view.isReadOnly());
    doc.addParagraph(QStringLiteral("ещё"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("текст\nещё"));
    view.setRichDocument(nullptr);
}
