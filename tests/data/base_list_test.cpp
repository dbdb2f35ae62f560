// The base list and the first start on a fresh data root.
#include "startup_fixture.h"

#include "data/base_list.h"
#include "data/startup_checks.h"

#include "xbase/dbf_format.h"

using namespace datatest;
using namespace startuptest;

namespace {

QString q(const fs::path &p)
{
    return QString::fromStdString(p.string());
}

QString trimmed(const std::string &s)
{
    return QString::fromStdString(s).trimmed();
}

// A data root with nothing in it, and a data module whose program folder it is.
class FreshRootTest : public ::testing::Test
{
protected:
    fs::path root() const { return folder.path() / "home"; }
    fs::path list() const { return root() / "COMMONDB/SETUP.DBF"; }
    std::vector<Row> listRows() { return readRows(env, list(), xbase::CodePage::Cp1251); }

    TempFolder folder;
    xbase::Environment env;
    common::RecordingMessenger messenger;
    common::RecordingProgress progress;
    data::TDMform dm{env, messenger, q(folder.path() / "home")};
};

TEST_F(FreshRootTest, FirstStartCopiesTheBaseAndListsItAsTheDefaultEntry)
{
    const data::InstallResult installed = data::InstallEmptyBase(q(root()), q(pristineBase()));
    ASSERT_TRUE(installed.ok) << installed.error.toStdString();
    EXPECT_TRUE(installed.copied);
    EXPECT_TRUE(data::HasBase(q(root())));
    EXPECT_EQ(readBytes(root() / "DBF/MASSOT.fpt"), readBytes(pristineBase() / "DBF/MASSOT.fpt"));
    EXPECT_TRUE(fs::exists(root() / "KLADR/REGIONS.dbf"));
    EXPECT_FALSE(fs::exists(root() / ".DBF.part"));

    const data::BaseListState state = data::PrepareBaseList(dm);
    ASSERT_TRUE(state.ok);
    EXPECT_TRUE(state.askBaseAtStart);
    EXPECT_TRUE(dm.AskBaseAtStart);
    const std::vector<Row> rows = listRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(trimmed(rows[0].at("ID")), QStringLiteral("1"));
    EXPECT_EQ(trimmed(rows[0].at("NAME")), QStringLiteral("Информационная база #1"));
    EXPECT_EQ(trimmed(rows[0].at("PATH")), QStringLiteral("./")); // the data root itself
    EXPECT_EQ(trimmed(rows[0].at("FLAGS")), QStringLiteral("1110000000"));
    EXPECT_EQ(state.firstPath, q(root()) + QLatin1Char('/'));
    EXPECT_EQ(headerByte(list(), 29), xbase::kCodePageMark1251);
    EXPECT_FALSE(dm.TableWork.isOpen());

    // The copied base is one the program starts on.
    dm.SetBaseFolder(state.firstPath);
    ASSERT_TRUE(data::CreateWorkFolders(dm.BaseFolder(), messenger));
    for (const char *work : {"WORK", "ARC", "TXT", "KLADR", "STAJ", "XML", "BACK"})
        EXPECT_TRUE(fs::is_directory(root() / work)) << work;
    data::StartupChecks checks(dm);
    EXPECT_TRUE(checks.Execute([] { return true; }).verdict);
    EXPECT_TRUE(messenger.messages.empty());
}

#ifdef MARDIAN_HAS_EMPTY_BASE
// The base the build generates with the tool, found where the program looks for it.
TEST_F(FreshRootTest, DistributedEmptyBaseStartsWithoutAMessageOrAnIndexRebuild)
{
    const QString distributed = data::DistributedBaseFolder(MARDIAN_BINARY_DIR "/bin");
    ASSERT_TRUE(data::HasBase(distributed)) << distributed.toStdString();
    ASSERT_TRUE(data::InstallEmptyBase(q(root()), distributed).ok);
    const data::BaseListState state = data::PrepareBaseList(dm, distributed);
    ASSERT_TRUE(state.ok);
    dm.SetBaseFolder(state.firstPath);
    dm.SetIndexProgress(&progress);
    data::StartupChecks checks(dm);
    const data::StartupResult result = checks.Execute([] { return true; });
    EXPECT_TRUE(result.verdict);
    for (const auto &m : messenger.messages)
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_TRUE(progress.runs.empty()) << progress.runs.front().texts.heading.toStdString();
    EXPECT_TRUE(data::HasBase(distributed)); // the distributed base itself is untouched
}
#endif

TEST_F(FreshRootTest, LaterStartsNeitherCopyNorOverwrite)
{
    ASSERT_TRUE(data::InstallEmptyBase(q(root()), q(pristineBase())).ok);
    writeBytes(root() / "DBF/PS.dbf", "the user's own");
    const data::InstallResult again = data::InstallEmptyBase(q(root()), q(pristineBase()));
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.copied);
    EXPECT_EQ(readBytes(root() / "DBF/PS.dbf"), QByteArray("the user's own"));

    ASSERT_TRUE(data::PrepareBaseList(dm).ok);
    ASSERT_TRUE(data::PrepareBaseList(dm).ok);
    EXPECT_EQ(listRows().size(), 1u);
}

TEST_F(FreshRootTest, InterruptedCopyIsCompletedKeepingWhatArrived)
{
    fs::create_directories(root() / "KLADR");
    writeBytes(root() / "KLADR/REGIONS.dbf", "already here");
    fs::create_directories(root() / ".DBF.part");
    writeBytes(root() / ".DBF.part/ZSETUP.dbf", "half");

    const data::InstallResult installed = data::InstallEmptyBase(q(root()), q(pristineBase()));
    ASSERT_TRUE(installed.ok) << installed.error.toStdString();
    EXPECT_TRUE(installed.copied);
    EXPECT_EQ(readBytes(root() / "KLADR/REGIONS.dbf"), QByteArray("already here"));
    EXPECT_TRUE(fs::exists(root() / "KLADR/STREET.dbf"));
    EXPECT_EQ(readBytes(root() / "DBF/ZSETUP.dbf"), readBytes(pristineBase() / "DBF/ZSETUP.dbf"));
    EXPECT_FALSE(fs::exists(root() / ".DBF.part"));
}

TEST_F(FreshRootTest, MissingEmptyBaseIsReportedAndNothingIsMade)
{
    const data::InstallResult r = data::InstallEmptyBase(q(root()), q(folder.path() / "nowhere"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Не нахожу пустую информационную базу")));
    EXPECT_FALSE(fs::exists(root() / "DBF"));
}

TEST(DistributedBaseTest, LiesInTheShareFolderBesideTheExecutables)
{
    EXPECT_EQ(data::DistributedBaseFolder(QStringLiteral("/opt/mardian/bin")),
              QStringLiteral("/opt/mardian/share/mardian/base"));
}

// Lists written before: their entries and settings are read as they are.
class ExistingListTest : public FreshRootTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data::CreateBaseList(dm));
        EXPECT_TRUE(fs::exists(list()));
    }
    void addEntry(const std::string &path, const std::string &flags)
    {
        auto t = openExclusive(env, list(), xbase::CodePage::Cp1251);
        t->append();
        t->setText(t->fieldIndex("NAME"), "База");
        t->setText(t->fieldIndex("PATH"), path);
        t->setText(t->fieldIndex("FLAGS"), flags);
        t->post();
    }
};

TEST_F(ExistingListTest, OnlyEntryPointingAtTheDistributedBaseIsMovedToTheDataRoot)
{
    addEntry("/usr/share/mardian/base/", "0110000000");
    const data::BaseListState state =
        data::PrepareBaseList(dm, QStringLiteral("/usr/share/mardian/base"));
    ASSERT_TRUE(state.ok);
    EXPECT_FALSE(state.askBaseAtStart);
    const std::vector<Row> rows = listRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(trimmed(rows[0].at("PATH")), QStringLiteral("./"));
    EXPECT_EQ(state.firstPath, q(root()) + QLatin1Char('/'));
}

TEST_F(ExistingListTest, EntriesElsewhereAndSeveralEntriesAreKept)
{
    addEntry("/srv/bases/one/", "1000000000");
    addEntry("/usr/share/mardian/base/", "");
    const data::BaseListState state =
        data::PrepareBaseList(dm, QStringLiteral("/usr/share/mardian/base"));
    ASSERT_TRUE(state.ok);
    EXPECT_TRUE(state.askBaseAtStart);
    const std::vector<Row> rows = listRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(trimmed(rows[0].at("PATH")), QStringLiteral("/srv/bases/one/"));
    EXPECT_EQ(trimmed(rows[1].at("PATH")), QStringLiteral("/usr/share/mardian/base/"));
}

TEST_F(ExistingListTest, OlderListIsUpgradedKeepingItsEntries)
{
    addEntry("/srv/bases/one/", "1110000000");
    reshape(
        env, list(), [](Fields &f) { dropField(f, "AUTHOR"); }, xbase::CodePage::Cp1251);
    ASSERT_TRUE(data::PrepareBaseList(dm).ok);
    EXPECT_EQ(names(fieldsOf(env, list())).back(), "AUTHOR");
    const std::vector<Row> rows = listRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(trimmed(rows[0].at("NAME")), QStringLiteral("База"));
    EXPECT_EQ(headerByte(list(), 29), xbase::kCodePageMark1251);
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace

TEST(BaseListPathTest, BasesInsideTheDataRootAreStoredRelativeToItAndReadBothWays)
{
    const QString root = QStringLiteral("/home/u/mardian");
    const struct
    {
        const char *folder, *stored, *readBack;
    } cases[] = {
        {"/home/u/mardian", "./", "/home/u/mardian/"},
        {"/home/u/mardian/", "./", "/home/u/mardian/"},
        {"/home/u/mardian/bases/two", "bases/two/", "/home/u/mardian/bases/two/"},
        {"/home/u/mardian2/x", "/home/u/mardian2/x/", "/home/u/mardian2/x/"},
        {"/home/u/mardian/../other", "/home/u/other/", "/home/u/other/"},
        {"  /srv/zar  ", "/srv/zar/", "/srv/zar/"},
        {"C:\\Mardian\\Base\\", "C:/Mardian/Base/", "C:/Mardian/Base/"},
        {"base\\two", "base/two/", "/home/u/mardian/base/two/"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const QString stored = data::StoredBasePath(QString::fromUtf8(c.folder), root);
        EXPECT_EQ(stored, QLatin1String(c.stored)) << c.folder;
        EXPECT_EQ(data::BaseFolderOf(stored, root), QLatin1String(c.readBack)) << c.folder;
    }
    // Lists written before keep absolute folders, also inside the data root: read as they are.
    EXPECT_EQ(data::BaseFolderOf(QStringLiteral("/home/u/mardian/"), root),
              QStringLiteral("/home/u/mardian/"));
    // A copied data root reads its relative entries as its own folders.
    EXPECT_EQ(data::BaseFolderOf(QStringLiteral("./"), QStringLiteral("/backup/mardian")),
              QStringLiteral("/backup/mardian/"));
}
