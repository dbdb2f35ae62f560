// The roll-back to the previous month headless, on the month-closing fixture closed by the month
// closing: the base returns to its state before the closing, keeps the state before the roll-back
// in a verified safety archive, takes the latest closing archive of the month, and refuses every
// archive that would not bring back a whole base of the previous month before anything changes.
#include "paymonth_fixture.h"

#include "data/run_lock.h"
#include "payroll/shared/base_paths.h"

#include <QDirIterator>

namespace paymonthtest {
namespace {

using Outcome = payroll::PayMonth::RollBackOutcome;

// Every file of the base but the program's working folders and the indexes, by relative path.
std::map<std::string, QByteArray> tablesOf(const fs::path &base)
{
    std::map<std::string, QByteArray> out;
    for (const auto &e : fs::recursive_directory_iterator(base)) {
        const std::string rel = fs::relative(e.path(), base).string();
        const QString folder =
            QString::fromStdString(rel).section(QLatin1Char('/'), 0, 0).toUpper();
        if (!e.is_regular_file() || folder == QLatin1String("WORK") ||
            folder == QLatin1String("BACK") || folder == QLatin1String("ARC"))
            continue;
        const QString ext = QString::fromStdString(e.path().extension().string()).toLower();
        if (ext == QLatin1String(".dbf") || ext == QLatin1String(".fpt"))
            out[rel] = datatest::readBytes(e.path());
    }
    return out;
}

// What a roll-back may leave besides the safety archive: nothing in BACK, WORK without journals.
std::vector<std::string> leftovers(const fs::path &base)
{
    std::vector<std::string> out = basefiles::leftovers(base);
    if (fs::exists(base / "BACK"))
        for (const auto &e : fs::directory_iterator(base / "BACK"))
            out.push_back("BACK/" + e.path().filename().string());
    for (const auto &e : fs::recursive_directory_iterator(base))
        if (e.path().filename().string().find(".part") != std::string::npos)
            out.push_back(e.path().filename().string());
    return out;
}

fs::path arcFile(const Session &s, const QString &stored)
{
    return fs::path(payroll::BaseFilePath(s.qpath(), stored).toStdString());
}

TEST(RollBack, BringsTheBaseBackToItsStateBeforeTheClosing)
{
    Session s;
    ASSERT_EQ(s.payMonth(), QStringLiteral("202504"));
    int progressRuns = 0;
    QStringList statuses;
    payroll::PayMonthHooks hooks;
    hooks.status = [&statuses](const QString &text) { statuses << text; };
    ASSERT_EQ(s.rollBack(hooks), Outcome::Done) << s.lastMessage();
    progressRuns = int(s.progress.runs.size());

    std::string detail;
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), closedBase().before, &detail)) << detail;
    EXPECT_EQ(s.payMonth(), QStringLiteral("202503"));
    EXPECT_EQ(s.used, QStringLiteral("ARC\\202503.zip"));
    EXPECT_EQ(s.messenger.texts(common::MessageKind::Info),
              std::vector<QString>{QStringLiteral("Успешное завершение операции!")});
    EXPECT_TRUE(s.messenger.texts(common::MessageKind::Error).empty());
    // The safety archive holds the closed base, the state before the roll-back.
    EXPECT_EQ(s.safety, QStringLiteral("ARC\\20250420Back.zip"));
    const fs::path safety = arcFile(s, s.safety);
    EXPECT_TRUE(verifies(safety));
    EXPECT_TRUE(sameDumps(dumpsOfArchive(safety), closedBase().after, &detail)) << detail;
    EXPECT_EQ(leftovers(s.path()), std::vector<std::string>{});
    // The extraction, the safety archive and the replace each showed their run.
    EXPECT_GE(progressRuns, 3);
    for (const char *text : {"Распаковка файлов...", "Выполняется архивирование файлов...",
                             "Упаковываем данные...", "Копирование файлов..."})
        EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [text](const QString &s) {
            return s.startsWith(QString::fromUtf8(text));
        })) << text;

    // Entered again, the base is in the previous month with indexes that serve it.
    s.reopen();
    EXPECT_EQ(s.station.payMonth(), QStringLiteral("202503"));
}

TEST(RollBack, TakesTheLatestClosingSoWorkBetweenTwoClosingsStays)
{
    Session s;
    ASSERT_EQ(s.rollBack(), Outcome::Done) << s.lastMessage();
    // Work after the roll-back: a row changed, then March closed again ("_1").
    s.station.close();
    {
        xbase::Environment env;
        xbase::OpenOptions o;
        o.path = xbase::Environment::tablePath((s.path() / "DBF/SPRRAB").string());
        auto t = env.open(o);
        const int tn = t->fieldIndex("TN"), fam = t->fieldIndex("FAM");
        for (t->goTop(); !t->eof(); t->skip())
            if (t->number(tn) == 3) {
                t->edit();
                t->setText(fam, "Исправленный");
                t->post();
            }
        t->close();
    }
    ASSERT_TRUE(closeMonthIn(s.path()));
    EXPECT_TRUE(fs::exists(arcFile(s, QStringLiteral("ARC\\202503_1.zip"))));
    ASSERT_TRUE(s.station.open());
    s.messenger.messages.clear();

    ASSERT_EQ(s.rollBack(), Outcome::Done) << s.lastMessage();
    EXPECT_EQ(s.used, QStringLiteral("ARC\\202503_1.zip"));
    // A second roll-back the same day keeps the first one's safety archive.
    EXPECT_EQ(s.safety, QStringLiteral("ARC\\20250420Back_1.zip"));
    EXPECT_TRUE(fs::exists(arcFile(s, QStringLiteral("ARC\\20250420Back.zip"))));
    EXPECT_TRUE(verifies(arcFile(s, s.safety)));
    EXPECT_EQ(s.payMonth(), QStringLiteral("202503"));
    const auto volkov = closingtest::rowsWhere(rowsOf(s.path(), "DBF/SPRRAB"), {{"TN", "3"}});
    ASSERT_EQ(volkov.size(), 1u);
    EXPECT_EQ(volkov[0].at("FAM"), "Исправленный");
}

// The closing archive of March, changed by `change` in an unpacked copy and packed again.
void replaceClosingArchive(const Session &s, const std::function<void(const fs::path &)> &change)
{
    const QString zip =
        QString::fromStdString(arcFile(s, QStringLiteral("ARC\\202503.zip")).string());
    datatest::TempFolder unpacked;
    {
        platform::ZipReader r;
        ASSERT_TRUE(r.open(zip));
        ASSERT_TRUE(r.extractAll(unpacked.qpath(), platform::ZipLayout::StoredFolders));
    }
    change(unpacked.path());
    platform::ZipWriteOptions o;
    o.replaceExisting = true;
    const QString e = platform::WriteZipFromMasks(
        zip, unpacked.qpath(), {{QStringLiteral("dbf\\*.*")}, {QStringLiteral("Sablon\\*.*")}}, o);
    ASSERT_TRUE(e.isEmpty()) << e.toStdString();
}

fs::path unpackedTable(const fs::path &folder, const char *name)
{
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (QString::fromStdString(e.path().filename().string())
                .compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0)
            return e.path();
    ADD_FAILURE() << "no " << name;
    return {};
}

struct RefusedCase
{
    const char *name;
    std::function<void(Session &)> spoil;
    const char *message;
};

class RollBackRefused : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RollBackRefused, BeforeAnythingIsReplaced)
{
    Session s;
    GetParam().spoil(s);
    const auto before = tablesOf(s.path());
    const auto arcBefore = fs::exists(s.path() / "ARC")
                               ? std::distance(fs::directory_iterator(s.path() / "ARC"), {})
                               : 0;
    EXPECT_EQ(s.rollBack(), Outcome::Refused);
    ASSERT_FALSE(s.messenger.messages.empty());
    EXPECT_TRUE(s.messenger.messages.back().text.startsWith(QString::fromUtf8(GetParam().message)))
        << s.lastMessage();
    EXPECT_EQ(tablesOf(s.path()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(s.path() / "ARC"), {}), arcBefore);
    EXPECT_EQ(leftovers(s.path()), std::vector<std::string>{});
    // The tables are open again for the window that stays.
    EXPECT_TRUE(s.dm().TableSet.isOpen());
}

const char *kMissing = "Не могу выполнить откат, т.к. в архиве отсутствуют необходимые данные!";

INSTANTIATE_TEST_SUITE_P(
    Archives, RollBackRefused,
    ::testing::Values(RefusedCase{"NoArchiveOfThePreviousMonth",
                                  [](Session &s) {
                                      fs::remove(arcFile(s, QStringLiteral("ARC\\202503.zip")));
                                  },
                                  "Не нахожу архив за Март 2025 года!!!"},
                      RefusedCase{"ATableOfTheListMissing",
                                  [](Session &s) {
                                      replaceClosingArchive(s, [](const fs::path &f) {
                                          fs::remove(unpackedTable(f, "KADRS.DBF"));
                                      });
                                  },
                                  kMissing},
                      RefusedCase{"AnArchiveOfAnotherMonth",
                                  [](Session &s) {
                                      replaceClosingArchive(s, [](const fs::path &f) {
                                          xbase::Environment env;
                                          xbase::OpenOptions o;
                                          o.path = unpackedTable(f, "ZSETUP.DBF").string();
                                          o.openIndex = false;
                                          auto t = env.open(o);
                                          t->goTop();
                                          t->edit();
                                          t->setText(t->fieldIndex("DT_C"), "202502");
                                          t->post();
                                          t->close();
                                      });
                                  },
                                  kMissing},
                      RefusedCase{"ATableThatWouldNotOpen",
                                  [](Session &s) {
                                      replaceClosingArchive(s, [](const fs::path &f) {
                                          const fs::path t = unpackedTable(f, "SPRRAB.DBF");
                                          datatest::writeBytes(t, datatest::readBytes(t).left(100));
                                      });
                                  },
                                  "Таблица "},
                      RefusedCase{"ADamagedEntry",
                                  [](Session &s) {
                                      // Bytes in the middle of the packed data: an entry fails its
                                      // CRC.
                                      const fs::path zip =
                                          arcFile(s, QStringLiteral("ARC\\202503.zip"));
                                      QByteArray bytes = datatest::readBytes(zip);
                                      for (int i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
                                          bytes[i] = char(bytes[i] ^ 0x5A);
                                      datatest::writeBytes(zip, bytes);
                                  },
                                  "Ошибка при распаковке архива!!!"}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

TEST(RollBack, RefusesWhileAnotherWindowIsOpenAndChangesNothing)
{
    Session s;
    const auto before = tablesOf(s.path());
    payroll::PayMonthHooks hooks;
    hooks.otherWindows = [] { return 1; };
    EXPECT_EQ(s.rollBack(hooks), Outcome::Refused);
    EXPECT_EQ(
        s.messenger.texts(common::MessageKind::Error),
        std::vector<QString>{QStringLiteral("Для выполнения функции отката закройте все окна!")});
    EXPECT_EQ(tablesOf(s.path()), before);
}

TEST(RollBack, WaitsForAReportThatRuns)
{
    Session s;
    const auto before = tablesOf(s.path());
    data::RunLock report(QStringLiteral("отчет"));
    ASSERT_TRUE(report.owned());
    EXPECT_EQ(s.rollBack(), Outcome::Refused);
    EXPECT_EQ(s.messenger.texts(common::MessageKind::Warning),
              std::vector<QString>{data::RunLock::BusyMessage()});
    EXPECT_EQ(tablesOf(s.path()), before);
    EXPECT_TRUE(s.dm().TableSet.isOpen()); // the tables were never closed
}

TEST(RollBack, IsRefusedWhileAnotherWorkstationIsInTheBase)
{
    Session s;
    const auto before = tablesOf(s.path());
    testproc::ChildPipes holder =
        testproc::startChild(basefiles::kTool, {"hold", s.path().string(), "shared"});
    char line[64] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, holder.fromChild));
    ASSERT_EQ(std::string(line), "ok\n");
    EXPECT_EQ(s.rollBack(), Outcome::Refused);
    basefiles::finish(holder);
    EXPECT_EQ(s.messenger.texts(common::MessageKind::Info),
              std::vector<QString>{QStringLiteral("Для отката на предыдущий месяц требуется "
                                                  "монопольный режим работы!!!")});
    EXPECT_EQ(tablesOf(s.path()), before);
    EXPECT_EQ(leftovers(s.path()), std::vector<std::string>{});
    EXPECT_TRUE(s.dm().TableSet.isOpen());
}

TEST(RollBack, TakesThePayMonthAsTheBaseHasItNowNeverTwoMonthsBack)
{
    Session s;
    payroll::PayMonth pm = s.logic();
    ASSERT_EQ(pm.StartMonth(), QStringLiteral("202504"));
    // Meanwhile another workstation moved the base on to May (and April's archive is missing).
    {
        xbase::Table &set = *s.dm().TableSet.get();
        set.goTop();
        set.edit();
        set.setText(set.fieldIndex("DT_C"), "202505");
        set.post();
    }
    const auto before = tablesOf(s.path());
    EXPECT_EQ(pm.RollBackMonth(), Outcome::Refused);
    EXPECT_EQ(s.lastMessage(), "Не нахожу архив за Апрель 2025 года!!!");
    EXPECT_EQ(pm.PreviousMonth(), QStringLiteral("202504"));
    EXPECT_EQ(tablesOf(s.path()), before);
}

TEST(RollBack, NeverCopiesATableAnEarlierRunLeftInBack)
{
    Session s;
    // What an earlier run of another program left in BACK: tables of some other base.
    fs::create_directories(s.path() / "BACK" / "dbf");
    for (const fs::path &stale :
         {s.path() / "BACK" / "SPRRAB.DBF", s.path() / "BACK" / "dbf" / "SPRRAB.DBF"})
        fs::copy_file(s.file("DBF/ZARARC.DBF"), stale);
    const auto staleFiles = std::distance(fs::recursive_directory_iterator(s.path() / "BACK"), {});
    ASSERT_EQ(s.rollBack(), Outcome::Done) << s.lastMessage();
    std::string detail;
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), closedBase().before, &detail)) << detail;
    // What was there stays there; nothing of the roll-back's own is left beside it.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(s.path() / "BACK"), {}), staleFiles);
}

TEST(RollBack, AFailedCopyLeavesTheBaseAsItWasAndSaysSo)
{
    Session s;
    const auto before = tablesOf(s.path());
    // The replace cannot stage ZARVX beside its target.
    const fs::path zarvx = s.file("DBF/ZARVX.DBF");
    fs::create_directories(zarvx.string() + ".new/blocked");
    EXPECT_EQ(s.rollBack(), Outcome::Refused);
    const auto errors = s.messenger.texts(common::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("Не могу выполнить откат - ошибка копирования файлов!")))
        << errors[0].toStdString();
    fs::remove_all(zarvx.string() + ".new");
    EXPECT_EQ(tablesOf(s.path()), before);
    EXPECT_EQ(s.payMonth(), QStringLiteral("202504"));
    // The safety archive was written before the copy and holds the base as it is.
    EXPECT_TRUE(verifies(arcFile(s, s.safety)));
}

TEST(RollBack, TheDemonstrationBaseReturnsByteForByteToDecember)
{
    const testbase::GeneratedBase demo("payroll_paymonth_demo_", basefiles::writeDemoBase);
    BaseFolder base(demo.path());
    const std::string tool = MARDIAN_BINARY_DIR "/bin/payroll_closing_tool";
    const basefiles::ToolRun calculated =
        basefiles::finish(testproc::startChild(tool, {"calculate", base.path().string()}));
    ASSERT_TRUE(calculated.has("calculated")) << calculated.text();
    const auto before = tablesOf(base.path());
    const basefiles::ToolRun closed =
        basefiles::finish(testproc::startChild(tool, {"close", base.path().string()}));
    ASSERT_TRUE(closed.has("closed")) << closed.text();
    ASSERT_NE(tablesOf(base.path()), before);

    common::RecordingMessenger messenger;
    Station station(base.qpath(), messenger);
    ASSERT_TRUE(station.open());
    ASSERT_EQ(station.payMonth(), QStringLiteral("202601"));
    payroll::PayMonthHooks hooks;
    hooks.today = [] { return kToday; };
    payroll::PayMonth pm(station.dm(), messenger, hooks);
    ASSERT_EQ(pm.RollBackMonth(), Outcome::Done)
        << (messenger.messages.empty() ? "" : messenger.messages.back().text.toStdString());
    station.close();

    const auto after = tablesOf(base.path());
    ASSERT_EQ(after.size(), before.size());
    for (const auto &[rel, bytes] : before) {
        const auto it = after.find(rel);
        ASSERT_NE(it, after.end()) << rel;
        EXPECT_TRUE(it->second == bytes) << rel << " differs";
    }
    ASSERT_TRUE(station.open());
    EXPECT_EQ(station.payMonth(), QStringLiteral("202512"));
}

} // namespace
} // namespace paymonthtest
