/*
 * Moves documents between files and memory. Loading picks a reader by the file's extension and
 * hands it the bytes that readFileWhole fetched under a size limit. Saving and exporting run the
 * other way: the content is first turned into bytes in memory, then writeFileAtomically puts them
 * in place, so a failure while producing them leaves the old file as it was. Functions here report
 * failure by returning false, with a message for the user in `error`.
 */
#include "richtext/document_io.h"
#include "richtext/table_chain.h"

#include "richtext/rtf.h"
#include "richtext/rvf_format.h"
#include "xbase/file_io.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <numeric>

namespace richtext {

namespace {

// Documents larger than this are not loaded at all.
constexpr qint64 kMaxFileBytes = 512LL << 20;

// Returns false in every case, so a caller can fail in one statement with `return setError(...)`;
// a null `error` just drops the message.
bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Why a file could not be opened for reading, in the user's words (the system's own text is
// English).
QString openFailureReason(const QString &path)
{
    // Looks at the path afresh after the open has failed. The order matters: a missing file is
    // also unreadable, so existence is tested before permissions, and the last answer covers a
    // cause these tests don't show.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("файл не найден");
    if (info.isDir())
        return QStringLiteral("это папка, а не файл");
    if (!info.isReadable())
        return QStringLiteral("нет прав на чтение файла");
    return QStringLiteral("файл не читается");
}

} // namespace

bool readFileWhole(const QString &path, QByteArray &bytes, QString *error)
{
    // Turns exceptions into the false-plus-message convention of the callers. The limit passed in
    // is 512 << 20, that is 536,870,912 bytes.
    try {
        xbase::readRegularFile(QFile::encodeName(path).toStdString(), kMaxFileBytes, bytes);
        return true;
    } catch (const xbase::Error &e) {
        // A failed read may have filled part of the buffer; the caller gets an empty one instead.
        bytes.clear();
        // These causes get the worded reason above; other errors, such as a file over the limit,
        // keep the text they were thrown with.
        if (e.code == xbase::ErrorCode::FileNotFound || e.code == xbase::ErrorCode::AccessDenied ||
            QFileInfo(path).isDir())
            return setError(error,
                            QStringLiteral("Не удаётся открыть файл \"%1\": %2")
                                .arg(QDir::toNativeSeparators(path), openFailureReason(path)));
        return setError(error, QString::fromStdString(e.what()));
    } catch (const std::bad_alloc &) {
        bytes.clear();
        return setError(error, QStringLiteral("Не хватает памяти, чтобы прочитать файл \"%1\"")
                                   .arg(QDir::toNativeSeparators(path)));
    }
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // The tests run left to right, so commit(), which renames the temporary file over `path`, is
    // reached only after every byte was accepted. Returning earlier lets QSaveFile discard the
    // temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return setError(error, QStringLiteral("Не удаётся записать файл \"%1\": %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

bool loadDocumentFile(const QString &path, Document &doc, QString *error, bool chainLongTables)
{
    // Takes what follows the last dot: "a.b.RTF" gives "rtf". A name without a dot gives an empty
    // suffix and is refused before anything is read.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("rvf") && ext != QLatin1String("rtf"))
        return setError(error, QStringLiteral("Файл \"%1\" должен быть формата *.rtf или *.rvf")
                                   .arg(QDir::toNativeSeparators(path)));
    QByteArray data;
    if (!readFileWhole(path, data, error))
        return false;
    return ext == QLatin1String("rvf") ? readRvf(data, doc, error, chainLongTables)
                                       : readRtf(data, doc, error, chainLongTables);
}

bool saveDocumentFile(const Document &doc, const QString &path, QString *error)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("rvf"))
        return writeFileAtomically(path, writeRvf(doc), error);
    if (ext == QLatin1String("rtf"))
        return writeFileAtomically(path, writeRtf(doc), error);
    if (ext == QLatin1String("txt"))
        return saveTextFile(doc, path, TextEncoding::Cp1251, error);
    return setError(
        error,
        QStringLiteral("Неизвестный формат файла \"%1\"").arg(QDir::toNativeSeparators(path)));
}

bool saveTextFile(const Document &doc, const QString &path, TextEncoding encoding, QString *error)
{
    return writeFileAtomically(path, writePlainText(doc, encoding), error);
}

bool exportPdf(const Document &doc, const QString &path, const PageCaption &caption, QString *error,
               std::optional<PageSetup> page)
{
    PageLayout pages(doc, caption, page);
    QByteArray bytes;
    {
        // The inner scope makes the writer finish the PDF and the buffer close before `bytes` is
        // written to disk.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        // Must be the same choice the layout above was given, or the pages would not fit the
        // sheet.
        const PageSetup setup = page ? *page : doc.pageSetup();
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(setup.paperSizeMm(), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // Page numbers count from 1: three pages give 1, 2, 3.
        std::vector<int> sequence(pages.pageCount());
        std::iota(sequence.begin(), sequence.end(), 1);
        if (!paintPages(pdf, pdf.resolution(), pages, sequence))
            return setError(error, QStringLiteral("Не удаётся записать файл \"%1\"")
                                       .arg(QDir::toNativeSeparators(path)));
    }
    return writeFileAtomically(path, bytes, error);
}

bool exportOdt(const Document &doc, const QString &path, QString *error)
{
    // Long tables that an editor holds as chains are written as the one table each is.
    if (const std::unique_ptr<Document> joined = joinedCopy(doc))
        return exportOdt(*joined, path, error);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QTextDocumentWriter writer(&buffer, "odf");
        if (!writer.write(doc.textDocument()))
            return setError(error, QStringLiteral("Не удаётся записать файл \"%1\"")
                                       .arg(QDir::toNativeSeparators(path)));
    }
    return writeFileAtomically(path, bytes, error);
}

bool exportHtml(const Document &doc, const QString &path, const QString &title,
                const QString &imagePrefix, QString *error)
{
    // Long tables that an editor holds as chains are written as the one table each is.
    if (const std::unique_ptr<Document> joined = joinedCopy(doc))
        return exportHtml(*joined, path, title, imagePrefix, error);
    // Setting the title changes the Qt document, so it is done on a copy and the caller's stays
    // untouched.
    std::unique_ptr<Document> copy = doc.clone();
    copy->textDocument()->setMetaInformation(QTextDocument::DocumentTitle, title);
    QString html = copy->textDocument()->toHtml();
    // Pictures go beside the page under plain file names.
    const QDir dir = QFileInfo(path).absoluteDir();
    int n = 0;
    // QHash has no fixed order, so the numbers need not follow the pictures' order in the text.
    for (auto it = doc.pictures().begin(); it != doc.pictures().end(); ++it) {
        const QString file = QStringLiteral("%1%2.%3").arg(imagePrefix).arg(++n).arg(it->format);
        if (!writeFileAtomically(dir.filePath(file), it->data, error))
            return false;
        // The closing quote is part of the match, so a picture named "p1" does not also change
        // "p10".
        html.replace(QStringLiteral("src=\"%1\"").arg(it.key()),
                     QStringLiteral("src=\"%1\"").arg(file));
    }
    return writeFileAtomically(path, html.toUtf8(), error);
}

} // namespace richtext
