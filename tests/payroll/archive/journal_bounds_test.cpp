// The finishers of an interrupted restore and roll-back clear the staging folder and the half
// written safety archive their journal names. A journal planted in the shared base must not make
// them remove anything outside it: a staging folder that is a link, or names with "..", are
// refused with the journal kept and the start stopped.
#include "archive_fixture.h"

#include "data/base_files/base_recovery.h"
#include "payroll/paymonth/pay_month.h"

namespace archivetest {
namespace {

// Every entry under a folder (links not followed) with its content or link target.
std::map<std::string, std::string> snapshot(const fs::path &root)
{
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            out[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            out[rel] = datatest::readBytes(it->path());
        else
            out[rel] = "<folder>";
    }
    return out;
}

class ExtractJournalBounds : public ::testing::Test
{
protected:
    ExtractJournalBounds()
    {
        payroll::RegisterRestoreFinisher();
        payroll::RegisterRollBackFinisher();
        fs::create_directories(base / "WORK");
        fs::create_directories(base / "BACK");
        fs::create_directories(base / "ARC");
        writeText(victim / "folder" / "precious.txt", "keep me");
        writeText(victim / "doc.part1", "someone's file");
        writeText(victim / "Restore.zip.part7", "someone's file");
        dm.SetBaseFolder(qbase());
    }
    QString qbase() const { return QString::fromStdString(base.string()); }
    void plant(const std::string &operation, const std::string &staging, const std::string &safety)
    {
        writeText(base / "WORK" / (operation + ".operation"),
                  QByteArray::fromStdString("Operation=" + operation +
                                            ", Step=extracted, Archive=\"x.zip\", Month=202501, "
                                            "Staging=\"" +
                                            staging + "\", Safety=\"" + safety + "\";\n"));
    }

    datatest::TempFolder root;
    fs::path base = root.path() / "base";
    fs::path victim = root.path() / "victim";
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, qbase()};
};

TEST_F(ExtractJournalBounds, StagingAndSafetyOutsideTheBaseAreRefusedAndNothingIsRemoved)
{
    struct Case
    {
        std::string operation;
        std::string staging;
        std::string safety;
    };
    // The absolute path names the victim folder itself, so a journal that followed it would show
    // in the victim's snapshot and touch nothing else on the machine.
    const Case cases[] = {
        {"Restore", "BACK/st", "ARC\\20250314Restore.zip"},       // BACK/st is a link
        {"RollBack", "BACK/st", "ARC\\20250314Back.zip"},         // the same for the roll-back
        {"Restore", "BACK/Restore1_0", "../victim/doc"},          // ".." in the safety archive
        {"Restore", "BACK/Restore1_0", "ARC/lnk/Restore.zip"},    // a link on its way
        {"Restore", "BACK/../../victim/folder", "ARC\\x.zip"},    // ".." in the staging folder
        {"RollBack", (victim / "folder").string(), "ARC\\x.zip"}, // an absolute path
    };
    fs::create_directory_symlink(victim / "folder", base / "BACK" / "st");
    fs::create_directory_symlink(victim, base / "ARC" / "lnk");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation + " " + c.staging + " " + c.safety);
        fs::create_directories(base / "BACK" / "Restore1_0");
        plant(c.operation, c.staging, c.safety);
        const auto before = snapshot(victim);
        messenger.messages.clear();
        EXPECT_FALSE(data::RecoverInterruptedWork(dm, 0));
        const std::vector<QString> errors = messenger.texts(common::MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Журнал незавершенной операции")))
            << errors[0].toStdString();
        EXPECT_TRUE(messenger.texts(common::MessageKind::Info).empty());
        EXPECT_EQ(snapshot(victim), before);
        EXPECT_TRUE(fs::exists(base / "BACK" / "Restore1_0")) << "nothing of the journal ran";
        EXPECT_TRUE(fs::exists(base / "WORK" / (c.operation + ".operation")));
        fs::remove(base / "WORK" / (c.operation + ".operation"));
    }
}

TEST_F(ExtractJournalBounds, SoundJournalClearsItsStagingFolderButNoLinkTarget)
{
    fs::create_directories(base / "BACK" / "Restore1_0" / "DBF");
    writeText(base / "BACK" / "Restore1_0" / "DBF" / "ZSETUP.DBF", "staged");
    fs::create_directory_symlink(victim / "folder", base / "BACK" / "Restore1_0" / "DBF" / "l");
    writeText(base / "ARC" / "20250314Restore.zip.part3", "half");
    plant("Restore", "BACK\\Restore1_0", "ARC\\20250314Restore.zip");
    const auto before = snapshot(victim);
    EXPECT_TRUE(data::RecoverInterruptedWork(dm, 0));
    EXPECT_FALSE(fs::exists(base / "BACK" / "Restore1_0"));
    EXPECT_FALSE(fs::exists(base / "ARC" / "20250314Restore.zip.part3"));
    EXPECT_EQ(snapshot(victim), before);
    EXPECT_FALSE(data::HasInterruptedWork(qbase()));
}

// A link in the templates or icons would pack files from elsewhere into the shared base, and a
// link to the folder itself would repeat it at every level.
TEST(BaseArchive, LinksAreNotFollowedAndAreNamedOnceInTheResult)
{
    Session s;
    datatest::TempFolder outside;
    writeText(outside.path() / "secret.txt", "чужой файл");
    fs::create_directory_symlink(outside.path(), s.path() / "Sablon" / "elsewhere");
    fs::create_directory_symlink(".", s.path() / "Sablon" / "Ot" / "self");
    fs::create_symlink(outside.path() / "secret.txt", s.path() / "ico" / "secret.ico");
    const auto before = snapshot(outside.path());

    const payroll::ArchiveOutcome out = s.archive(QStringLiteral("links.zip"));
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    const QStringList names = entryNames(out.archivePath);
    EXPECT_TRUE(names.contains(QStringLiteral("Sablon/Ot/Отчет.rvf")));
    for (const QString &n : names)
        EXPECT_FALSE(n.contains(QLatin1String("secret")) || n.contains(QLatin1String("self")) ||
                     n.contains(QLatin1String("elsewhere")))
            << n.toStdString();
    for (const char *link : {"Sablon/elsewhere", "Sablon/Ot/self", "ico/secret.ico"})
        EXPECT_EQ(out.note.count(QString::fromUtf8(link)), 1) << link << out.note.toStdString();
    EXPECT_EQ(snapshot(outside.path()), before);

    // The restore's safety archive gets past them too, and says so.
    const payroll::RestoreOutcome restored =
        s.restore(QString::fromStdString(archivedChangedBase().zip.string()));
    ASSERT_TRUE(restored.ok()) << restored.error.toStdString();
    EXPECT_TRUE(restored.warnings.join(u' ').contains(QLatin1String("Sablon/Ot/self")));
    EXPECT_EQ(snapshot(outside.path()), before);

    // A BACK that is a link would have the archive unpacked elsewhere.
    fs::remove_all(s.path() / "BACK");
    fs::create_directory_symlink(outside.path(), s.path() / "BACK");
    const payroll::RestoreOutcome refused =
        s.restore(QString::fromStdString(archivedChangedBase().zip.string()));
    EXPECT_EQ(refused.status, payroll::RestoreOutcome::Status::Failed);
    EXPECT_TRUE(refused.error.contains(QLatin1String("BACK"))) << refused.error.toStdString();
    EXPECT_EQ(snapshot(outside.path()), before);
}

} // namespace
} // namespace archivetest
