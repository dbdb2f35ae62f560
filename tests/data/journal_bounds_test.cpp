// Journals planted in a shared base's WORK folder must not make the recovery at start touch
// anything outside the base: links on the way, "..", and operation names that are paths are
// refused with the journal kept, and the start does not go on.
#include "base_files_fixture.h"

#include "data/base_files/base_bounds.h"
#include "data/base_files/base_recovery.h"
#include "data/base_files/base_replace.h"
#include "data/base_files/pending_writes.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>

using namespace basefiles;

namespace {

// Every entry under a folder (links not followed) with its content or link target.
std::map<std::string, std::string> snapshot(const fs::path &root)
{
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path rel = fs::relative(it->path(), root);
        if (it->is_symlink())
            out[rel.string()] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            out[rel.string()] = readBytes(it->path());
        else
            out[rel.string()] = "<folder>";
    }
    return out;
}

void writeText(const fs::path &path, const std::string &text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A base and, beside it, a victim folder of files nobody may touch from the base.
class JournalBounds : public ::testing::Test
{
protected:
    JournalBounds()
    {
        fs::create_directories(base / "WORK");
        fs::create_directories(base / "DBF");
        writeText(victim / "id_key", "private key");
        writeText(victim / "docs" / "letter.txt", "the letter");
        writeText(victim / "docs" / "letter.txt.new", "planted");
        writeText(victim / "doc.part1", "half an archive");
        dm.SetBaseFolder(qbase());
    }
    QString qbase() const { return QString::fromStdString(base.string()); }
    void plantReplaceJournal(const std::string &step)
    {
        writeText(base / "WORK" / "replace.journal",
                  "Journal=replace, State=prepared;\n" + step + "\n");
    }
    // Recovery refused with the damaged-journal message; the victim as it was.
    void expectRefused(const std::map<std::string, std::string> &before)
    {
        EXPECT_FALSE(data::RecoverInterruptedWork(dm, 0));
        const std::vector<QString> errors = messenger.texts(common::MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("Журнал незавершенной операции")))
            << errors[0].toStdString();
        EXPECT_TRUE(messenger.texts(common::MessageKind::Info).empty()) << "no success reported";
        EXPECT_EQ(snapshot(victim), before);
        EXPECT_TRUE(data::HasInterruptedWork(qbase())) << "the journal waits to be dealt with";
    }

    datatest::TempFolder root;
    fs::path base = root.path() / "base";
    fs::path victim = root.path() / "victim";
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, qbase()};
};

} // namespace

TEST_F(JournalBounds, ReplaceStepsReachingOutsideTheBaseAreRefusedBeforeAnyRuns)
{
    struct Case
    {
        const char *what;
        const char *link; // base/lnk -> victim when set
        std::string step;
    };
    const Case cases[] = {
        {"delete through a link", "lnk", "Step=delete, File=\"lnk/id_key\";"},
        {"rename through a link", "lnk", "Step=rename, File=\"lnk/docs/letter.txt\";"},
        {"keep through a link", "lnk",
         "Step=keep, File=\"DBF/a.dbf\", Keep=\"lnk/docs/letter.txt\";"},
        {"reindex through a link", "lnk", "Step=reindex, File=\"lnk/t.dbf\";"},
        {"delete of a link itself", "lnk", "Step=delete, File=\"lnk\";"},
        {"operation named as a path", nullptr,
         "Step=operation, Operation=\"../../victim/pwn\", Line=\"Operation=x;\";"},
        {"dots in a path", nullptr, "Step=delete, File=\"DBF/../../victim/id_key\";"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(base / "lnk");
        if (c.link)
            fs::create_directory_symlink(victim, base / "lnk");
        // A harmless step first: nothing of the journal runs when one step is refused.
        writeText(base / "DBF" / "a.dbf.new", "new");
        writeText(base / "DBF" / "a.dbf", "old");
        plantReplaceJournal("Step=rename, File=\"DBF/a.dbf\";\n" + c.step);
        const auto before = snapshot(victim);
        messenger.messages.clear();
        expectRefused(before);
        EXPECT_EQ(readBytes(base / "DBF" / "a.dbf"), "old");
        EXPECT_FALSE(fs::exists(root.path() / "victim" / "pwn.operation"));
        EXPECT_TRUE(fs::exists(base / "WORK" / "replace.journal"));
    }
}

TEST_F(JournalBounds, WorkFolderThatIsALinkIsNotRecoveredFrom)
{
    fs::remove_all(base / "WORK");
    writeText(victim / "replace.journal",
              "Journal=replace, State=prepared;\nStep=delete, File=\"DBF/x\";\n");
    fs::create_directory_symlink(victim, base / "WORK");
    const auto before = snapshot(victim);
    expectRefused(before);
}

TEST_F(JournalBounds, SoundJournalInsideTheBaseIsStillCarriedOut)
{
    writeText(base / "DBF" / "a.dbf.new", "new");
    writeText(base / "DBF" / "a.dbf", "old");
    plantReplaceJournal("Step=rename, File=\"DBF/a.dbf\";");
    const auto before = snapshot(victim);
    EXPECT_TRUE(data::RecoverInterruptedWork(dm, 0));
    EXPECT_EQ(readBytes(base / "DBF" / "a.dbf"), "new");
    EXPECT_FALSE(data::HasInterruptedWork(qbase()));
    EXPECT_EQ(snapshot(victim), before);
}

// A pending journal (and its scratch) planted as a link, a FIFO or a folder that is a link is
// neither read, written through nor removed: the save or start that meets it is told its name and
// the files it points to stay as they were; reading never waits on a FIFO.
TEST_F(JournalBounds, PendingJournalsAreTakenOnlyAsRegularFilesInsideTheBase)
{
    const QString name = QStringLiteral("Probe");
    const fs::path journal = base / "WORK" / "Probe.pending";
    writeText(victim / "Probe.pending", "Unit=1;");
    struct Case
    {
        const char *what;
        std::function<void()> plant;
        bool read;   // the journal is there to be read: its reading is refused
        bool write;  // writing the journal is refused
        bool remove; // removing it is refused (a link on its way)
    };
    const Case cases[] = {
        {"journal that is a link", [&] { fs::create_symlink(victim / "id_key", journal); }, true,
         true, true},
        {"journal that is a FIFO", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0); }, true,
         false, false},
        {"journal larger than a journal",
         [&] { writeText(journal, "Unit=1;" + std::string(100000, ' ')); }, true, false, false},
        {"scratch that is a link",
         [&] { fs::create_symlink(victim / "id_key", base / "WORK" / "Probe.pending.tmp"); }, false,
         true, false},
        {"WORK that is a link",
         [&] {
             fs::remove_all(base / "WORK");
             fs::create_directory_symlink(victim, base / "WORK");
         },
         true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(base / "WORK");
        fs::create_directories(base / "WORK");
        c.plant();
        const auto before = snapshot(victim);
        QString line, error;
        EXPECT_FALSE(data::ReadPendingJournal(qbase(), name, line, error));
        EXPECT_EQ(error.contains(QStringLiteral("Probe.pending")), c.read) << error.toStdString();
        EXPECT_EQ(data::WritePendingJournal(qbase(), name, QStringLiteral("Unit=2;")).isEmpty(),
                  !c.write);
        EXPECT_EQ(data::RemovePendingJournal(qbase(), name).isEmpty(), !c.remove);
        EXPECT_EQ(snapshot(victim), before);
    }
}

TEST(BaseBounds, PathsAreTakenOnlyInsideTheBaseOnDisk)
{
    datatest::TempFolder root;
    const fs::path base = root.path() / "base";
    fs::create_directories(base / "Dbf" / "sub");
    fs::create_directories(root.path() / "out");
    fs::create_directory_symlink(root.path() / "out", base / "lnk");
    fs::create_symlink(base / "Dbf", base / "inner");
    const QString qb = QString::fromStdString(base.string());
    struct Case
    {
        const char *path;
        bool taken;
    };
    const Case cases[] = {
        {"DBF\\SUB\\new.dbf", true},
        {"dbf/missing/x", true},
        {"lnk/x", false},
        {"lnk", false},
        {"inner/sub", false},
        {"../base/DBF", false},
        {"/etc/passwd", false},
        {"C:\\x", false},
        {"DBF//x", false},
        {"", false},
    };
    for (const Case &c : cases) {
        const data::InsideBase r = data::ResolveInsideBase(qb, QString::fromUtf8(c.path));
        EXPECT_EQ(r.ok(), c.taken) << c.path << ": " << r.error.toStdString();
    }
    EXPECT_EQ(data::ResolveInsideBase(qb, QStringLiteral("DBF\\SUB")).path,
              QString::fromStdString((base / "Dbf" / "sub").string()));

    // The removal of a tree takes the links in it away and leaves their targets alone.
    writeText(root.path() / "out" / "keep.txt", "kept");
    fs::create_directories(base / "BACK" / "st" / "deep");
    fs::create_directory_symlink(root.path() / "out", base / "BACK" / "st" / "deep" / "l");
    writeText(base / "BACK" / "st" / "f", "x");
    EXPECT_EQ(data::RemoveTreeWithoutLinks(qb + QStringLiteral("/BACK/st")), QString());
    EXPECT_FALSE(fs::exists(base / "BACK" / "st"));
    EXPECT_EQ(readBytes(root.path() / "out" / "keep.txt"), "kept");
    fs::create_directory_symlink(root.path() / "out", base / "BACK" / "st");
    EXPECT_EQ(data::RemoveTreeWithoutLinks(qb + QStringLiteral("/BACK/st")), QString());
    EXPECT_FALSE(fs::is_symlink(base / "BACK" / "st"));
    EXPECT_EQ(readBytes(root.path() / "out" / "keep.txt"), "kept");
}
