// The text-file functions in a temporary folder made the current one: exact bytes in the three
// code pages, our own handles, RENAME and FINSERT.
#include "lang/run_state.h"
#include "lang/stdlib/stdlib_files.h"
#include "stdlib_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace stdlibtest;

namespace {

class StdFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        lang::programFiles().reset();
        lang::languageState().textFileCodePage = "ANSI";
    }
    void TearDown() override
    {
        lang::programFiles().reset();
        lang::languageState().textFileCodePage = "ANSI";
        QDir::setCurrent(previous);
    }

    QByteArray bytesOf(const QString &name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList listing() const
    {
        return QDir(dir.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    QString previous;
};

} // namespace

TEST_F(StdFiles, WritesExactBytesInEachCodePage)
{
    const QByteArray cp1251("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n"); // Привет, мир
    const QByteArray cp866("\x8F\xE0\xA8\xA2\xA5\xE2\r\n");                // Привет
    const QByteArray utf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n");

    EXPECT_EQ(eval("H = FCREATE('win.txt')\nN = FPUTS(H, 'Привет, мир')\nFCLOSE(H)\nRETURN N"),
              "13");
    EXPECT_EQ(bytesOf("win.txt"), cp1251);

    EXPECT_EQ(eval("H = FCREATE('dos.txt')\nFPUTS(H, ANSITOOEM('Привет'))\nRETURN FCLOSE(H)"),
              ".T.");
    EXPECT_EQ(bytesOf("dos.txt"), cp866);

    EXPECT_EQ(eval("SETCODIR('UTF8')"), "utf8");
    EXPECT_EQ(lang::languageState().textFileCodePage, "utf8");
    EXPECT_EQ(eval("H = FCREATE('utf.txt')\nN = FPUTS(H, 'Привет')\nFCLOSE(H)\nRETURN N"), "14");
    EXPECT_EQ(bytesOf("utf.txt"), utf8);
}

TEST_F(StdFiles, HandlesAreOurOwnNumbers)
{
    EXPECT_EQ(eval("FCREATE('a.txt')"), "1");
    EXPECT_EQ(eval("FCREATE('b.txt')"), "2");
    // The same name again: the same handle, the file is not created anew.
    EXPECT_EQ(eval("FWRITE(1, 'abc')"), "3");
    EXPECT_EQ(eval("FCREATE('A.TXT')"), "1");
    EXPECT_EQ(eval("FWRITE(1, 'def')"), "3");
    EXPECT_EQ(bytesOf("a.txt"), "abcdef");
    // Made-up and failed handles write nothing.
    for (const char *bad : {"FWRITE(-1, 'x')", "FWRITE(0, 'x')", "FWRITE(3, 'x')", "FPUTS(99, 'x')",
                            "FSEEK(99, 0)", "FSEEK(-1, 5, 1)"})
        EXPECT_EQ(eval(bad), "0") << bad;
    EXPECT_EQ(eval("FCREATE('nosuchdir\\x.txt')"), "-1");
    EXPECT_EQ(listing(), (QStringList{"a.txt", "b.txt"}));
}

TEST_F(StdFiles, ClosedHandleIsRefusedUntilTheFileIsCreatedAgain)
{
    EXPECT_EQ(eval("H = FCREATE('c.txt')\nFWRITE(H, 'first')\nFCLOSE(H)\nRETURN FWRITE(H, 'x')"),
              "0");
    EXPECT_EQ(bytesOf("c.txt"), "first");
    EXPECT_EQ(eval("FSEEK(1, 0)"), "0");
    // Created again: reopened empty under the same handle.
    EXPECT_EQ(eval("H = FCREATE('c.txt')\nFWRITE(H, 'second')\nFCLOSE(H)\nRETURN H"), "1");
    EXPECT_EQ(bytesOf("c.txt"), "second");
}

TEST_F(StdFiles, CreateEmptiesAFileNotInTheList)
{
    writeFile("old.txt", "old contents");
    EXPECT_EQ(eval("H = FCREATE('old.txt')\nRETURN FCLOSE(H)"), ".T.");
    EXPECT_EQ(bytesOf("old.txt"), "");
}

TEST_F(StdFiles, SeekMovesThePosition)
{
    EXPECT_EQ(eval("H = FCREATE('s.txt')\nFWRITE(H, 'hello')\nRETURN FSEEK(H, 0)"), "0");
    EXPECT_EQ(eval("FWRITE(1, 'J')"), "1");
    EXPECT_EQ(eval("FSEEK(1, 0, 2)"), "5");
    EXPECT_EQ(eval("FSEEK(1, -2, 1)"), "3");
    EXPECT_EQ(eval("FWRITE(1, 'p!')"), "2");
    EXPECT_EQ(eval("FSEEK(1, -10, 0)"), "0"); // before the start: refused
    EXPECT_EQ(eval("FCLOSE(1)"), ".T.");
    EXPECT_EQ(bytesOf("s.txt"), "Jelp!");
}

TEST_F(StdFiles, FileAndNamesWithBackslashesInAnyCase)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_EQ(eval("H = FCREATE('SUB\\Out.TXT')\nFPUTS(H, 'x')\nRETURN FCLOSE(H)"), ".T.");
    EXPECT_EQ(bytesOf("sub/Out.TXT"), "x\r\n");
    EXPECT_EQ(eval("FILE('sub\\out.txt')"), ".T.");
    EXPECT_EQ(eval("FILE('sub')"), ".F."); // a folder is no file
    EXPECT_EQ(eval("FILE('none.txt')"), ".F.");
    EXPECT_EQ(lang::programFiles().names(), (std::vector<QString>{"SUB\\Out.TXT"}));
}

TEST_F(StdFiles, RenameReplacesTheTargetAndKeepsTheHandle)
{
    writeFile("target.txt", "to be replaced");
    EXPECT_EQ(eval("H = FCREATE('a.txt')\nFPUTS(H, 'a')\nFCLOSE(H)\n"
                   "RETURN RENAME('a.txt', 'target.txt')"),
              ".T.");
    EXPECT_EQ(bytesOf("target.txt"), "a\r\n");
    EXPECT_EQ(listing(), (QStringList{"target.txt"}));
    // The list entry followed the file: creating the new name gives the old handle.
    EXPECT_EQ(eval("FCREATE('target.txt')"), "1");
    EXPECT_EQ(eval("RENAME('missing.txt', 'x.txt')"), ".F.");
    // A file renamed while open keeps being written under its new name.
    EXPECT_EQ(eval("H = FCREATE('open.txt')\nFWRITE(H, 'ab')\nRENAME('open.txt', 'moved.txt')\n"
                   "FWRITE(H, 'cd')\nRETURN FCLOSE(H)"),
              ".T.");
    EXPECT_EQ(listing(), (QStringList{"moved.txt", "target.txt"}));
    EXPECT_EQ(bytesOf("moved.txt"), "abcd");
    EXPECT_EQ(eval("FCREATE('moved.txt')"), "2");
    EXPECT_EQ(bytesOf("moved.txt"), "") << "created again: reopened empty";
    EXPECT_EQ(eval("RENAME('target.txt', 'TARGET.TXT')"), ".T."); // the same file
    EXPECT_EQ(listing(), (QStringList{"moved.txt", "target.txt"}));
}

TEST_F(StdFiles, InsertPutsALineInFrontAndTouchesNoOtherFile)
{
    writeFile("t.txt", "b\r\nc\n");
    writeFile("1.txt", "someone else's file");
    writeFile("other.dat", "keep");
    const QStringList before = listing();

    EXPECT_EQ(eval("FINSERT('T.TXT', 'Шапка')"), "5");
    EXPECT_EQ(bytesOf("t.txt"), "\xD8\xE0\xEF\xEA\xE0\r\nb\r\nc\r\n");
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(bytesOf("1.txt"), "someone else's file");
    EXPECT_EQ(bytesOf("other.dat"), "keep");

    EXPECT_EQ(eval("SETCODIR('utf8')\nRETURN FINSERT('t.txt', 'Я')"), "2");
    EXPECT_EQ(bytesOf("t.txt").left(4), "\xD0\xAF\r\n");

    EXPECT_EQ(eval("FINSERT('missing.txt', 'x')"), "ERR: Не найден файл missing.txt");
    EXPECT_EQ(listing(), before);
}
