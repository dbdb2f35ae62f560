// The developer's tool that runs a definition of a base headless: the register of the
// demonstration base written as RTF and PDF, the reports whose result is a text file or a
// workbook, and a definition that does not exist.
#include "base_writer.h"
#include "demo_source.h"

#include "data/base_files/base_lock.h"
#include "richtext/document_io.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// What one finished process left behind. The helper reprun() fills errors from standard error
// alone, while the algrun lambda in the last test adds standard output to it.
struct Result
{
    // Starts at -1, a value no test expects, so a Result nobody filled fails a check for 0 or 1.
    int status = -1;
    QString errors;
};

// Each test builds its own base in a folder of its own. Output files go beside the base folder,
// not into it, and everything is removed with the temporary folder.
class Reprun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so nothing is built on a bad path.
        ASSERT_TRUE(dir.isValid());
        // The demonstration rows have to join the source before writeBase, which writes the source
        // as it then stands.
        mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
        mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
        mkbase::writeBase(source, std::filesystem::path(base().toStdString()));
    }
    QString base() const { return dir.filePath(QStringLiteral("base")); }

    // Runs the built tool as a child process with the base named before the caller's arguments.
    // Running past two minutes fails the test, but the call still returns a Result.
    Result reprun(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(MARDIAN_BINARY_DIR "/bin/reprun"),
                QStringList{QStringLiteral("--base"), base()} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }

    QTemporaryDir dir;
};

TEST_F(Reprun, WritesTheRegisterAsRtfAndPdf)
{
    for (const char *ext : {"rtf", "pdf"}) {
        SCOPED_TRACE(ext);
        const QString out = dir.filePath(QStringLiteral("register.") + QLatin1String(ext));
        const Result r = reprun({QStringLiteral("--report"), QStringLiteral("Расчетная ведомость"),
                                 QStringLiteral("--out"), out});
        ASSERT_EQ(r.status, 0) << r.errors.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // For the PDF only the signature is checked; the text checks below need a document that
        // can be loaded back.
        if (QLatin1String(ext) == QLatin1String("pdf")) {
            EXPECT_TRUE(bytes.startsWith("%PDF"));
            continue;
        }
        // Loaded back rather than searched as bytes, because RTF keeps Cyrillic letters as
        // escapes.
        richtext::Document doc;
        QString error;
        ASSERT_TRUE(richtext::loadDocumentFile(out, doc, &error)) << error.toStdString();
        const QString text = doc.textDocument()->toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Итого по ведомости")));
        EXPECT_TRUE(text.contains(QStringLiteral("Волков А.П.")));
        // "Выдавать дату/время" after the main calculation that runs first: the run's start.
        EXPECT_TRUE(text.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
                                  QLatin1Char(' ')))
            << text.left(200).toStdString();
    }
}

// Their only output is a file of their own: the run went through, and the tool names the file.
TEST_F(Reprun, AReportWhoseResultIsATextFileOrAWorkbookSaysWhereItIs)
{
    const struct
    {
        const char *report, *said, *file;
    } cases[] = {
        {"Реестр сумм к выплате (текстовый файл)", "Текстовый файл записан: ", "TXT/reestr.txt"},
        {"Свод начислений и удержаний (EXCEL)", "Книга EXCEL записана: ", "doc/Svod_"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        // The tool still gets --out, but the checks below follow the path it reports instead of
        // x.rtf.
        const Result r = reprun({QStringLiteral("--report"), QString::fromUtf8(c.report),
                                 QStringLiteral("--out"), dir.filePath(QStringLiteral("x.rtf"))});
        EXPECT_EQ(r.status, 0) << r.errors.toStdString();
        const qsizetype at = r.errors.indexOf(QString::fromUtf8(c.said));
        // Fatal, because the path below is cut relative to this position and -1 would cut it from
        // the wrong place.
        ASSERT_GE(at, 0) << r.errors.toStdString();
        // The path runs from the end of the phrase to the end of that line: with the 24-character
        // text file phrase at position 0, it starts at 24.
        const QString path =
            r.errors.mid(at + QString::fromUtf8(c.said).size()).section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        // Separators are made uniform and case is ignored, so TXT\REESTR.TXT would match too.
        EXPECT_TRUE(QDir::fromNativeSeparators(path).contains(QString::fromUtf8(c.file),
                                                              Qt::CaseInsensitive))
            << path.toStdString();
    }
}

TEST_F(Reprun, ADefinitionThatDoesNotExistExitsWithItsMessage)
{
    const Result r = reprun({QStringLiteral("--report"), QStringLiteral("Нет такого"),
                             QStringLiteral("--out"), dir.filePath(QStringLiteral("x.rtf"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.errors.contains(QStringLiteral("Не нахожу отчет \"Нет такого\"")))
        << r.errors.toStdString();
    EXPECT_EQ(reprun({QStringLiteral("--number"), QStringLiteral("2")}).status, 1) << "no --out";
}

// Another workstation holding the base alone (a month closing, a restore) refuses both
// headless tools with the program's message, and the base is theirs again once it lets go.
TEST_F(Reprun, BothToolsAreRefusedWhileAnotherWorkstationHoldsTheBaseAlone)
{
    // The base is held by a separate process, which keeps it until its input is closed below.
    QProcess holder;
    holder.start(QStringLiteral(MARDIAN_BINARY_DIR "/bin/data_base_files_tool"),
                 {QStringLiteral("hold"), base(), QStringLiteral("exclusive")});
    // Waiting for the "ok" line ensures the base is already held when the tools start; without it
    // they could get in first.
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("ok"));
    const QString program = dir.filePath(QStringLiteral("one.prg"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RETURN 1\n");
    // Closing flushes the program text to disk before algrun reads it.
    f.close();
    const QStringList report = {QStringLiteral("--report"), QStringLiteral("Расчетная ведомость"),
                                QStringLiteral("--out"), dir.filePath(QStringLiteral("r.rtf"))};
    const auto algrun = [&] {
        QProcess p;
        p.start(QStringLiteral(MARDIAN_BINARY_DIR "/bin/algrun"),
                {QStringLiteral("--base"), base(), program});
        EXPECT_TRUE(p.waitForFinished(120000));
        // Both streams are joined, so the check does not depend on which one algrun uses for the
        // message.
        return Result{p.exitCode(),
                      QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput())};
    };
    const QString busy = data::BaseBusyText();
    // Both tools run to their end, reprun first, before the loop body starts, and the holder is
    // alive throughout.
    for (const Result &r : {reprun(report), algrun()}) {
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.errors.contains(busy)) << r.errors.toStdString();
    }
    holder.closeWriteChannel();
    // The holder must be gone before the tools run again, or they could still find the base held.
    ASSERT_TRUE(holder.waitForFinished(60000));
    // The same arguments now succeed, which shows that the refusal came from the lock alone.
    EXPECT_EQ(reprun(report).status, 0);
    EXPECT_EQ(algrun().status, 0);
}

} // namespace
