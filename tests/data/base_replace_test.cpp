// The replace on a copy of the demo base, in this process: targets found without regard to
// case, indexes made to match the new tables, kept files, the operation's step recorded with
// the files, and failures before and after "prepared".
#include "base_files_fixture.h"

#include "data/base_files/base_replace.h"
#include "data/base_files/operation_journal.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace basefiles;
using data::BaseReplace;
using data::ReplaceOutcome;

namespace {

class Replace : public ::testing::Test
{
protected:
    QString qbase() const { return QString::fromStdString(base.string()); }
    QString staged(const std::string &rel) const
    {
        return QString::fromStdString((staging() / rel).string());
    }
    // The real path of a file of the base, found without regard to case.
    fs::path real(const std::string &rel) const
    {
        return xbase::resolvePath((base / rel).string());
    }
    std::vector<std::string> filesOf(const std::string &folder, const std::string &stem) const
    {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(base / folder)) {
            const QString n = QString::fromStdString(e.path().filename().string());
            if (n.section(QLatin1Char('.'), 0, 0)
                    .compare(QString::fromStdString(stem), Qt::CaseInsensitive) == 0)
                out.push_back(e.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path base = testbase::freshCopy(demoBase(), "data_replace_");
    ~Replace() override { fs::remove_all(base); }
};

std::string zarvx()
{
    return fs::relative(xbase::resolvePath((demoBase() / "DBF/ZARVX.DBF").string()), demoBase())
        .string();
}

} // namespace

TEST_F(Replace, StagedNameInCapitalsReplacesTheTableOfAnyCaseAndItsIndexIsRebuiltAtOpen)
{
    // The base keeps the table in mixed case; the staged file is in capitals.
    fs::rename(real(zarvx()), base / "DBF/ZarVx.dbf");
    fs::rename(real("DBF/ZARVX.CDX"), base / "DBF/ZarVx.cdx");
    BaseReplace r(qbase());
    r.Replace(staged(zarvx()), QStringLiteral("DBF\\ZARVX.DBF"));
    const ReplaceOutcome out = r.Run();
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(filesOf("DBF", "ZARVX"), std::vector<std::string>({"ZarVx.dbf"}))
        << "replaced in place, its stale index deleted";
    EXPECT_EQ(readBytes(base / "DBF/ZarVx.dbf"), readBytes(staging() / zarvx()));

    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm(env, messenger, qbase());
    dm.SetBaseFolder(qbase());
    const data::OpenResult opened = dm.OpenApDBF(
        dm.TableZar, datatest::request(QStringLiteral("DBF\\"), QStringLiteral("ZARVX"),
                                       QStringLiteral("ZAR_1")));
    ASSERT_TRUE(opened.ok()) << opened.message.toStdString();
    EXPECT_TRUE(opened.recovered) << "the next open rebuilds the index";
    EXPECT_TRUE(dm.OkCdx(dm.TableZar, QStringLiteral("ZARVX")));
    xbase::OpenOptions o;
    o.path = (staging() / zarvx()).string();
    o.readOnly = true;
    EXPECT_EQ(dm.TableZar->recCount(), env.open(o)->recCount());
}

TEST_F(Replace, TableWithoutTagListKeepsItsOwnTagsOverItsNewRows)
{
    BaseReplace r(qbase());
    r.Replace(staged(kOwnTable), QString::fromLatin1(kOwnTable));
    ASSERT_TRUE(r.Run().ok());
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = (base / "DBF/MYTAB").string();
    auto t = env.open(o);
    ASSERT_TRUE(t->hasIndex());
    EXPECT_EQ(t->tagNames(), std::vector<std::string>({"MYT1"}));
    ASSERT_TRUE(t->setOrder("MYT1"));
    std::vector<std::string> names;
    for (t->goTop(); !t->eof(); t->skip())
        names.push_back(t->text(0).substr(0, t->text(0).find_last_not_of(' ') + 1));
    EXPECT_EQ(names, std::vector<std::string>({"Адамов", "Петров", "Сидоров", "Я"}));
}

TEST_F(Replace, KeptFileHoldsTheOldTableUnderItsNewName)
{
    datatest::writeBytes(base / "ARC/Zar202501.dbf", "an earlier closing of the month");
    const QByteArray old = readBytes(real(zarvx()));
    BaseReplace r(qbase());
    r.Keep(QStringLiteral("dbf\\zarvx.dbf"), QStringLiteral("Arc\\Zar202501.dbf"));
    r.Replace(staged(zarvx()), QStringLiteral("DBF\\ZARVX.DBF"));
    ASSERT_TRUE(r.Run().ok());
    EXPECT_EQ(readBytes(base / "ARC/Zar202501.dbf"), old);
    EXPECT_EQ(readBytes(real(zarvx())), readBytes(staging() / zarvx()));
    EXPECT_EQ(leftovers(base), std::vector<std::string>());
}

TEST_F(Replace, OperationStepIsRecordedTogetherWithTheFiles)
{
    data::OperationJournal journal(qbase(), QStringLiteral("CloseMonth"));
    journal.SetArgument(QStringLiteral("Month"), QStringLiteral("202501"));
    journal.SetArgument(QStringLiteral("Table"), QStringLiteral("WORK\\End0.dbf \"new\"; x"));
    ASSERT_EQ(journal.Pass(QStringLiteral("closing")), QString());
    BaseReplace r(qbase());
    r.Replace(staged(zarvx()), QString::fromStdString(zarvx()));
    r.RecordStep(journal, QStringLiteral("swapped"));
    ASSERT_TRUE(r.Run().ok());
    std::vector<data::OperationRecord> records;
    QString error;
    ASSERT_TRUE(data::ReadOperationJournals(qbase(), records, error)) << error.toStdString();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].operation, QStringLiteral("CloseMonth"));
    EXPECT_EQ(records[0].step, QStringLiteral("swapped"));
    EXPECT_EQ(records[0].Argument(QStringLiteral("Month")), QStringLiteral("202501"));
    EXPECT_EQ(records[0].Argument(QStringLiteral("Table")),
              QStringLiteral("WORK\\End0.dbf \"new\"; x"));
    ASSERT_EQ(journal.Finish(), QString());
    ASSERT_TRUE(data::ReadOperationJournals(qbase(), records, error));
    EXPECT_TRUE(records.empty());
}

TEST_F(Replace, FailedCopyBeforePreparedChangesNothingAndSaysSo)
{
    // The tables' folder is read-only; as root, the replace runs as an ordinary user.
    fs::permissions(base, fs::perms::all, fs::perm_options::replace);
    fs::permissions(base / "WORK", fs::perms::all, fs::perm_options::replace);
    fs::permissions(base / "DBF",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    ReplaceOutcome out;
    {
        const uid_t was = ::geteuid();
        if (was == 0) {
            ASSERT_EQ(::seteuid(65534), 0);
        }
        BaseReplace r(qbase());
        for (const std::string &t : stagedTables())
            r.Replace(staged(t), QString::fromStdString(t));
        out = r.Run();
        if (was == 0) {
            ASSERT_EQ(::seteuid(0), 0);
        }
    }
    fs::permissions(base / "DBF", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(out.state, ReplaceOutcome::State::NothingChanged);
    EXPECT_TRUE(out.error.contains(QStringLiteral("База не изменена"))) << out.error.toStdString();
    EXPECT_EQ(stateOf(base), BaseState::Before);
    EXPECT_EQ(leftovers(base), std::vector<std::string>());
}

TEST_F(Replace, FailureAfterPreparedLeavesTheJournalForTheNextStart)
{
    // The target's name is taken by a folder: the rename over it fails after "prepared".
    const std::string table = "DBF/NEWTAB.dbf";
    fs::create_directories(base / table / "inside");
    BaseReplace r(qbase());
    r.Replace(staged(zarvx()), QString::fromStdString(zarvx()));
    r.Replace(staged(kOwnTable), QString::fromStdString(table));
    const ReplaceOutcome out = r.Run();
    EXPECT_EQ(out.state, ReplaceOutcome::State::Interrupted);
    EXPECT_TRUE(out.error.contains(QStringLiteral("следующем запуске"))) << out.error.toStdString();
    EXPECT_TRUE(fs::exists(data::ReplaceJournalPath(qbase()).toStdString()));

    BaseReplace again(qbase());
    again.Replace(staged(zarvx()), QString::fromStdString(zarvx()));
    EXPECT_EQ(again.Run().state, ReplaceOutcome::State::NothingChanged)
        << "nothing starts over an unfinished replace";

    fs::remove_all(base / table);
    const data::ReplaceRecovery rec = data::FinishInterruptedReplace(qbase());
    EXPECT_EQ(rec.state, data::ReplaceRecovery::State::Finished) << rec.error.toStdString();
    EXPECT_EQ(rec.files, 2);
    EXPECT_EQ(readBytes(base / table), readBytes(staging() / kOwnTable));
    EXPECT_EQ(readBytes(real(zarvx())), readBytes(staging() / zarvx()));
    EXPECT_EQ(leftovers(base), std::vector<std::string>());
}
