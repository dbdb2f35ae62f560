#include "common/file_routines.h"

#include "../xbase/bounded_run.h"
#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace common;

namespace {

class FileRoutines : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray read(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FileRoutines, CopyWholeFileAndParts)
{
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data += char(i % 251);
    write("src.bin", data);
    EXPECT_EQ(CopyFileStream(path("src.bin"), path("dst.bin")), data.size());
    EXPECT_EQ(read("dst.bin"), data);
    EXPECT_EQ(CopyFileStream(path("src.bin"), path("part.bin"), 10, 5), 5);
    EXPECT_EQ(read("part.bin"), data.mid(10, 5));
    write("empty", "");
    EXPECT_EQ(CopyFileStream(path("empty"), path("dst.bin")), 0);
    EXPECT_EQ(read("dst.bin"), "");
}

TEST_F(FileRoutines, CopyFailuresNameTheFileAndKeepTheTarget)
{
    write("dst.bin", "keep");
    try {
        CopyFileStream(path("missing.bin"), path("dst.bin"));
        FAIL();
    } catch (const FileError &e) {
        EXPECT_TRUE(e.text().startsWith(QString::fromUtf8("Не могу открыть файл"))) << e.what();
        EXPECT_TRUE(e.text().contains("missing.bin"));
    }
    EXPECT_EQ(read("dst.bin"), "keep");
    write("src.bin", "x");
    EXPECT_THROW(CopyFileStream(path("src.bin"), path("no/such/dir/dst.bin")), FileError);
}

TEST_F(FileRoutines, OemCopyConvertsEveryByte)
{
    // "Привет" in the Windows page, a zero byte, then "Ёж" and a plain letter.
    const QByteArray ansi("\xCF\xF0\xE8\xE2\xE5\xF2\x00\xA8\xE6z", 10);
    const QByteArray oem("\x8F\xE0\xA8\xA2\xA5\xE2\x00\xF0\xA6z", 10);
    write("win.txt", ansi);
    CopyFileToOem(path("win.txt"), path("dos.txt"));
    EXPECT_EQ(read("dos.txt"), oem);
}

TEST_F(FileRoutines, InsertFirstLineRewritesThroughATemporaryFile)
{
    struct Case
    {
        QByteArray before, after;
    } cases[] = {
        {"a\r\nb\r\n", "HEAD\r\na\r\nb\r\n"},
        {"a\nb", "HEAD\r\na\r\nb\r\n"},
        {"", "HEAD\r\n"},
        {"\r\n", "HEAD\r\n\r\n"},
        {QByteArray("x\0y\n", 4), QByteArray("HEAD\r\nx\0y\r\n", 11)},
    };
    for (const Case &c : cases) {
        write("out.txt", c.before);
        EXPECT_EQ(InsertFirstLine(path("out.txt"), "HEAD"), 4);
        EXPECT_EQ(read("out.txt"), c.after);
        EXPECT_EQ(entries(), QStringList{"out.txt"}); // no temporary file left behind
    }
    EXPECT_THROW(InsertFirstLine(path("missing.txt"), "x"), FileError);
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("1.txt")));
}

TEST_F(FileRoutines, DeleteIfExists)
{
    write("gone.txt", "x");
    DeleteFileIfExists(path("gone.txt"));
    EXPECT_FALSE(QFile::exists(path("gone.txt")));
    DeleteFileIfExists(path("gone.txt")); // no error the second time
}

TEST_F(FileRoutines, StripCurrentPathKeepsTheWholeRest)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString current = CurrentPath();
    EXPECT_TRUE(current.endsWith('/'));
    EXPECT_EQ(StripCurrentPath(current + "TXT/ot1.rvf"), "TXT\\ot1.rvf");
    const QString longName = QString(150, 'n') + ".rvf";
    EXPECT_EQ(StripCurrentPath(current + "TXT/" + longName), "TXT\\" + longName);
    EXPECT_EQ(StripCurrentPath("/elsewhere/x.rvf"), "/elsewhere/x.rvf");
    EXPECT_EQ(StripCurrentPath("TXT\\ot1.rvf"), "TXT\\ot1.rvf");
    QDir::setCurrent(saved);
}

// A file of a base is read only when it is a regular file within its limit; a FIFO, a link to a
// device and a folder are refused with their names at once, a larger file without reading on.
TEST_F(FileRoutines, ReadRegularFileRefusesWhatIsNoFileOfItsSize)
{
    write("small.txt", "abc");
    write("eleven.txt", "12345678901");
    QFile::link(path("small.txt"), path("link.txt"));
    QFile::link(QStringLiteral("/dev/zero"), path("zero.rtf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.rtf")).constData(), 0600), 0);
    QDir(dir.path()).mkdir(QStringLiteral("folder.rtf"));
    const struct
    {
        const char *name;
        qint64 limit;
        const char *read;    // nullptr: refused
        const char *because; // part of the refusal
    } cases[] = {
        {"small.txt", 10, "abc", nullptr},
        {"link.txt", 10, "abc", nullptr},
        {"eleven.txt", 11, "12345678901", nullptr},
        {"eleven.txt", 10, nullptr, "слишком велик"},
        {"zero.rtf", 1 << 20, nullptr, "не является обычным файлом"},
        {"fifo.rtf", 1 << 20, nullptr, "не является обычным файлом"},
        {"folder.rtf", 1 << 20, nullptr, "не является обычным файлом"},
        {"missing.txt", 10, nullptr, "Не нахожу файл"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        const boundedrun::Outcome out = boundedrun::run([&] {
            QByteArray bytes;
            QString error;
            const bool ok = ReadRegularFile(file, c.limit, bytes, error);
            return ok ? "read " + bytes.toStdString() : "refused " + error.toStdString();
        });
        ASSERT_TRUE(out.finished) << "still waiting";
        if (c.read) {
            EXPECT_EQ(out.answer, std::string("read ") + c.read);
        } else {
            EXPECT_EQ(out.answer.rfind("refused ", 0), 0u) << out.answer;
            EXPECT_NE(out.answer.find(c.because), std::string::npos) << out.answer;
            EXPECT_NE(out.answer.find(file.toStdString()), std::string::npos) << out.answer;
        }
    }
    // The head of a file is read the same way, and none of what is no regular file.
    EXPECT_EQ(ReadFileHead(path("small.txt"), 2), QByteArray("ab"));
    EXPECT_EQ(ReadFileHead(path("fifo.rtf"), 2), std::nullopt);
    EXPECT_EQ(ReadFileHead(path("zero.rtf"), 2), std::nullopt);
}
