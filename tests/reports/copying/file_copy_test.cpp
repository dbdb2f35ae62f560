// Copying the files a run made: the list taken from the programs' lists (created files, then
// tables with their memo and index files), the copy into a folder with its failures, skips and
// separators, the dialog's logic, and copies killed at their named steps.
#include "../base_fixture.h"

#include "reports/copying/file_copy.h"

#include "data/base_files/step_hook.h"
#include "lang/stdlib/stdlib_files.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

namespace reportstest {
namespace {

using namespace Qt::StringLiterals;
using common::MessageKind;
using reports::FileToCopy;

class FileCopyTest : public ReportsBaseTest
{
protected:
    void SetUp() override
    {
        ReportsBaseTest::SetUp();
        fs::create_directories(file("OUT"));
        lang::programFiles().reset();
    }
    void TearDown() override { lang::programFiles().reset(); }

    void writeFile(const std::string &relative, const QByteArray &bytes)
    {
        fs::create_directories(file(relative).parent_path());
        QFile f(qfile(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readFile(const std::string &relative)
    {
        QFile f(qfile(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    FileToCopy one(const std::string &relative)
    {
        return {QFileInfo(qfile(relative)).fileName(), {qfile(relative)}};
    }
};

TEST_F(FileCopyTest, TheListHoldsTheCreatedFilesThenTheTablesWithTheirMemoAndIndexFiles)
{
    QDir::setCurrent(folder.qpath());
    fs::create_directories(file("WORK"));
    fs::create_directories(file("TXT"));
    ASSERT_GT(lang::programFiles().create(u"TXT\\Отчет.txt"_s), 0);
    ASSERT_GT(lang::programFiles().create(u"list.csv"_s), 0);
    ASSERT_TRUE(dm.CreateDBF(qfile("WORK/Svod.dbf"), dm.TableW1,
                             {{"TN", "N", 6, 0, ""}, {"PRIM", "M", 10, 0, ""}}));
    data::OpenRequest open; // as OPENDBF and CREATEDBF open it
    open.name = qfile("WORK/Svod.dbf");
    ASSERT_TRUE(dm.OpenApDBF(dm.TableW1, open).ok());
    ASSERT_EQ(dm.AddOpenedTable(u"SVOD"_s), 1);
    dm.CloseTable(dm.TableW1); // the run closes it; the list still names its files

    EXPECT_EQ(reports::FilesMadeCount(dm), 3);
    const std::vector<FileToCopy> files = reports::FilesToCopy(dm);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].shownName, u"Отчет.txt"_s);
    EXPECT_EQ(files[1].shownName, u"list.csv"_s);
    EXPECT_EQ(files[2].shownName, u"Svod.dbf"_s);
    QStringList companions;
    for (const QString &p : files[2].paths)
        companions << QFileInfo(p).fileName().toLower();
    EXPECT_EQ(companions.first(), u"svod.dbf"_s);
    EXPECT_TRUE(companions.contains(u"svod.fpt"_s)) << companions.join(u',').toStdString();
}

TEST_F(FileCopyTest, EveryFileIsTriedAndEachFailureIsNamed)
{
    writeFile("TXT/a.txt", "new a");
    writeFile("TXT/b.txt", "new b");
    writeFile("TXT/c.txt", "new c");
    writeFile("OUT/b.txt", "old b");
    ::chmod(file("OUT/b.txt").c_str(), 0444); // protected, also against the superuser's rename

    reports::CopyFilesLogic logic({one("TXT/a.txt"), one("TXT/b.txt"), one("TXT/c.txt")},
                                  folder.qpath(), messenger);
    EXPECT_TRUE(logic.Write(qfile("OUT")));
    EXPECT_EQ(readFile("OUT/a.txt"), "new a");
    EXPECT_EQ(readFile("OUT/b.txt"), "old b");
    EXPECT_EQ(readFile("OUT/c.txt"), "new c");
    EXPECT_TRUE(messenger.texts(MessageKind::Info).empty());
    const std::vector<QString> errors = messenger.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], u"Ошибка копирования\n"_s + qfile("TXT/b.txt") + u'\n' +
                             qfile("OUT/b.txt") + u"\nФайл "_s + qfile("OUT/b.txt") +
                             u" защищен от записи"_s);
    EXPECT_EQ(logic.lastOutcome().copied, 2);
    EXPECT_FALSE(fs::exists(file("OUT/b.txt.tmp")));
    ::chmod(file("OUT/b.txt").c_str(), 0644);
}

TEST_F(FileCopyTest, FoldersSkipsAndTablesWithTheirMemos)
{
    writeFile("TXT/r.txt", "report");
    writeFile("WORK/T.DBF", "table");
    writeFile("WORK/T.FPT", "memo");
    const FileToCopy table{u"T.DBF"_s, {qfile("WORK/T.DBF"), qfile("WORK/T.FPT")}};
    struct Case
    {
        const char *what;
        QString folder;                    // as typed
        std::vector<std::string> expected; // under the base folder
        int copied, skipped;
    };
    const Case cases[] = {
        {"a folder ending in '/'",
         qfile("OUT") + u'/',
         {"OUT/r.txt", "OUT/T.DBF", "OUT/T.FPT"},
         3,
         0},
        {"a folder ending in '\\'",
         qfile("OUT") + u'\\',
         {"OUT/r.txt", "OUT/T.DBF", "OUT/T.FPT"},
         3,
         0},
        {"the file's own folder", qfile("TXT"), {"TXT/r.txt", "TXT/T.DBF", "TXT/T.FPT"}, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file("OUT"));
        fs::create_directories(file("OUT"));
        fs::remove(file("TXT/T.DBF"));
        fs::remove(file("TXT/T.FPT"));
        messenger.messages.clear();
        reports::CopyFilesLogic logic({one("TXT/r.txt"), table}, folder.qpath(), messenger);
        EXPECT_TRUE(logic.Write(c.folder));
        EXPECT_EQ(logic.usedFolder(), c.folder);
        for (const std::string &f : c.expected)
            EXPECT_TRUE(fs::exists(file(f))) << f;
        EXPECT_EQ(readFile(c.expected[0]), "report");
        EXPECT_EQ(readFile(c.expected[2]), "memo");
        EXPECT_EQ(logic.lastOutcome().copied, c.copied);
        EXPECT_EQ(logic.lastOutcome().skipped, c.skipped);
        EXPECT_EQ(messenger.texts(MessageKind::Info),
                  std::vector<QString>{u"Файл скопирован. Успешное завершение операции."_s});
    }
}

TEST_F(FileCopyTest, AFolderThatIsNotThereIsToldAndNothingIsCopied)
{
    writeFile("TXT/r.txt", "report");
    reports::CopyFilesLogic logic({one("TXT/r.txt")}, folder.qpath(), messenger);
    EXPECT_EQ(logic.countCaption(), u"Файлы для копирования ( 1 ) :"_s);
    // The offered folder when it exists, else the base folder.
    EXPECT_EQ(logic.startFolder(qfile("OUT")), qfile("OUT"));
    EXPECT_EQ(logic.startFolder(u"A:\\"_s), folder.qpath());
    EXPECT_EQ(logic.startFolder({}), folder.qpath());

    EXPECT_FALSE(logic.Write(qfile("NOWHERE")));
    EXPECT_EQ(messenger.texts(MessageKind::Error),
              std::vector<QString>{u"Папка "_s + qfile("NOWHERE") + u" не найдена"_s});
    EXPECT_TRUE(logic.usedFolder().isEmpty());
    EXPECT_FALSE(fs::exists(file("NOWHERE")));
}

// A copy killed at each of its named steps leaves every destination whole: old or new, never
// a part; a scratch file may be left beside it and is overwritten by the next copy.
TEST_F(FileCopyTest, ACopyKilledAtAnyStepLeavesEveryDestinationWhole)
{
    const QByteArray oldA(70000, 'o'), newA(90000, 'n');
    writeFile("TXT/a.txt", newA);
    writeFile("TXT/b.txt", "new b");
    const std::vector<std::string> steps = {"copy a.txt: scratch written", "copy a.txt: renamed",
                                            "copy b.txt: scratch written", "copy b.txt: renamed"};
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(steps[k]);
        writeFile("OUT/a.txt", oldA);
        fs::remove(file("OUT/b.txt"));
        const std::vector<FileToCopy> files = {one("TXT/a.txt"), one("TXT/b.txt")};
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const QString stop = QString::fromStdString(steps[k]);
            data::SetStepHook([stop](const QString &step) {
                if (step == stop)
                    ::raise(SIGKILL);
            });
            reports::CopyFilesTo(files, qfile("OUT"), u"copy"_s);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const QByteArray a = readFile("OUT/a.txt");
        EXPECT_TRUE(a == (k == 0 ? oldA : newA));
        const QByteArray b = readFile("OUT/b.txt");
        EXPECT_EQ(b, k < 3 ? QByteArray("<missing>") : QByteArray("new b"));

        // The next copy goes through and leaves no scratch file.
        const reports::CopyOutcome again = reports::CopyFilesTo(files, qfile("OUT"));
        EXPECT_TRUE(again.ok());
        EXPECT_EQ(readFile("OUT/a.txt"), newA);
        EXPECT_EQ(readFile("OUT/b.txt"), "new b");
        EXPECT_FALSE(fs::exists(file("OUT/a.txt.tmp")));
        EXPECT_FALSE(fs::exists(file("OUT/b.txt.tmp")));
    }
}

} // namespace
} // namespace reportstest
