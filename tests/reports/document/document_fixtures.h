// What the document-window tests share: an editor without widgets, scripted file and print
// dialogs (printing goes to PDF files), documents of several pages and the text of a PDF's
// pages as poppler reads it.
#pragma once

#include "reports/document/print_form_logic.h"
#include "richtext/document.h"
#include "richtext/search.h"
#include "richtext/table.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace doctest {

// The editor as the logic sees it, over a plain document.
class PlainEditor : public reports::DocumentEditor
{
public:
    PlainEditor() : doc_(std::make_unique<richtext::Document>()) {}

    richtext::Document &document() override { return *doc_; }
    void setDocument(std::unique_ptr<richtext::Document> doc) override
    {
        doc_ = std::move(doc);
        modified = false;
        ++documentsShown;
    }
    bool isModified() const override { return modified; }
    void setModified(bool m) override { modified = m; }
    bool isReadOnly() const override { return readOnly; }
    std::unique_ptr<richtext::Document> selection() const override
    {
        if (!selected || !selected->hasSelection())
            return nullptr;
        return richtext::copySelection(*doc_, *selected);
    }

    bool modified = false;
    bool readOnly = false;
    int documentsShown = 0;
    std::optional<QTextCursor> selected;

private:
    std::unique_ptr<richtext::Document> doc_;
};

// File dialogs answer from a script (an empty path cancels); the print dialog prints to the
// next PDF file of the script with the choice it is given.
class ScriptedDialogs : public reports::DocumentDialogs
{
public:
    struct SaveAnswer
    {
        QString path;    // empty: cancelled
        int filter = -1; // -1: keep the preselected one
    };
    std::deque<SaveAnswer> saveAnswers;
    std::deque<QString> openAnswers;
    std::deque<QString> printFiles; // empty: cancelled
    reports::PrintChoice printAnswer;
    // What the dialogs were asked.
    QStringList saveFilters;
    int preselected = -1;
    reports::PrintChoice printAsked;
    int saveAsked = 0;
    int printDialogs = 0;

    bool chooseSaveFile(const QStringList &filters, int &index, QString &path) override
    {
        ++saveAsked;
        saveFilters = filters;
        preselected = index;
        if (saveAnswers.empty())
            return false;
        const SaveAnswer a = saveAnswers.front();
        saveAnswers.pop_front();
        if (a.filter >= 0)
            index = a.filter;
        path = a.path;
        return !path.isEmpty();
    }
    bool chooseOpenFile(const QStringList &, int &, QString &path) override
    {
        if (openAnswers.empty())
            return false;
        path = openAnswers.front();
        openAnswers.pop_front();
        return !path.isEmpty();
    }
    bool choosePrint(QPrinter &printer, reports::PrintChoice &choice) override
    {
        ++printDialogs;
        printAsked = choice;
        if (printFiles.empty() || printFiles.front().isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFiles.front());
        printFiles.pop_front();
        const int pages = choice.pageCount;
        choice = printAnswer;
        choice.pageCount = pages;
        return true;
    }
};

// A report of `sheets` sheets: a heading and a table of 40 rows per sheet, sheets after the
// first starting with a page break.
inline std::unique_ptr<richtext::Document> reportOfSheets(int sheets)
{
    auto doc = std::make_unique<richtext::Document>(richtext::StyleSheet::tableDefault());
    for (int s = 0; s < sheets; ++s) {
        doc->addParagraph(QStringLiteral("Ведомость, лист %1").arg(s + 1), 9, 1, s > 0);
        richtext::Table t = doc->addTable(1, 3);
        t.setCellText(0, 0, QStringLiteral("Таб. №"), 12);
        t.setCellText(0, 1, QStringLiteral("Фамилия"), 12);
        t.setCellText(0, 2, QStringLiteral("Сумма"), 12);
        t.appendRows(40);
        for (int r = 1; r <= 40; ++r) {
            t.setCellText(r, 0, QString::number(s * 100 + r), 13);
            t.setCellText(r, 1, QStringLiteral("Сотрудник %1").arg(r), 13);
            t.setCellText(r, 2, QStringLiteral("%1.50").arg(1000 + r), 13);
        }
    }
    return doc;
}

// The text of every page of a PDF file, as poppler's pdftotext reads it: in the order the lines
// were drawn, blanks between words made single.
inline QStringList pdfPageTexts(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") +
                QString::fromLocal8Bit(p.readAllStandardError())};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString &page : pages) {
        QStringList lines = page.split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = line.simplified();
        lines.removeAll(QString());
        page = lines.join(QLatin1Char('\n'));
    }
    return pages;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace doctest
