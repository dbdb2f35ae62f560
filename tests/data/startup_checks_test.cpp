// The start-up checks on the generated empty base and on bases broken one way at a time.
#include "startup_fixture.h"

#include "data/startup_checks.h"
#include "data/structure_upgrade.h"
#include "data/users_setup.h"

#include <QDate>
#include <QDir>

using namespace datatest;
using namespace startuptest;

namespace {

class RecordingSink : public data::StartupSink
{
public:
    std::vector<QString> labels;
    std::vector<QString> sounds;
    void ShowLabel(const QString &text) override { labels.push_back(text); }
    void PlaySound(const QString &file) override { sounds.push_back(file); }
};

class StartupChecksTest : public DataTest
{
protected:
    data::StartupResult run(bool loginSucceeds = true)
    {
        data::StartupChecks checks(dm, &sink);
        return checks.Execute([&] {
            ++logins;
            return loginSucceeds;
        });
    }
    std::vector<QString> warnings() const { return messenger.texts(common::MessageKind::Warning); }

    RecordingSink sink;
    int logins = 0;
};

TEST_F(StartupChecksTest, EmptyBasePassesEveryCheckWithoutAMessage)
{
    const data::StartupResult result = run();
    EXPECT_TRUE(result.verdict);
    for (const auto &m : messenger.messages)
        ADD_FAILURE() << m.text.toStdString();
    // The first start made the supervisor, so the base asks for a login.
    EXPECT_TRUE(result.loginNeeded);
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(result.loggedIn);
    ASSERT_FALSE(sink.labels.empty());
    EXPECT_EQ(sink.labels.back(), QStringLiteral("Проверка успешно завершена..."));
    EXPECT_TRUE(sink.sounds.empty());

    // The road goes on with these tables open, and only these of the checked ones.
    for (const data::TableObject *t : {&dm.TableSet, &dm.TableSRC, &dm.TableVOP, &dm.TablePSR,
                                       &dm.TableSR, &dm.TableSys, &dm.TableUSE})
        EXPECT_TRUE(t->isOpen()) << t->objectName().toStdString();
    for (const data::TableObject *t :
         {&dm.TableJOP, &dm.TableInfo, &dm.TableOne, &dm.TableIdComp, &dm.TableStreet,
          &dm.TableForm, &dm.TableZar, &dm.TableZarArc, &dm.TableWork, &dm.TableOt, &dm.TableSelect,
          &dm.TableKadrs, &dm.TableHoliday, &dm.TableManTable})
        EXPECT_FALSE(t->isOpen()) << t->objectName().toStdString();
    EXPECT_TRUE(leftovers(file("DBF")).empty());
}

TEST_F(StartupChecksTest, LoginRefusedOrProtectionOffDecideTheVerdict)
{
    EXPECT_FALSE(run(false).verdict);
    EXPECT_EQ(logins, 1);

    dm.CloseAllFiles();
    editRow(env, file("DBF/USERS.dbf"), 1, {{"STAT", data::ProtectionOffCode().toStdString()}});
    const data::StartupResult result = run(false);
    EXPECT_TRUE(result.verdict);
    EXPECT_FALSE(result.loginNeeded);
    EXPECT_EQ(logins, 1); // no login without protection
}

// One defect of the base per case: the message it must give and whether the start goes on.
struct Defect
{
    const char *name;
    std::function<void(xbase::Environment &, const fs::path &)> make;
    const char *message; // a part of the one message expected
    bool verdict;
    const char *advice; // whom the message sends the user to, or "" for a plain warning
    // The kind of box: a warning callout, or the system's "Внимание!" box.
    common::MessageKind kind = common::MessageKind::Warning;
};

const char kDevelopers[] = "Для решения данной проблемы\nобратитесь к разработчикам";
const char kDownload[] = "релиз 20110901-01 с сайта разработчика";
const char kRestore[] = "Восстановите базу из ее архива или выберите другую базу.";

const Defect kDefects[] = {
    {"MissingStreets",
     [](xbase::Environment &, const fs::path &b) { fs::remove(b / "KLADR/STREET.dbf"); },
     "Не нахожу файл \"KLADR\\STREET.DBF\"", false, kRestore},
    {"MissingJournalOfOperations",
     [](xbase::Environment &, const fs::path &b) { fs::remove(b / "DBF/JUROP.dbf"); },
     "Не нахожу файл JUROP.DBF - журнал операций", false, kRestore},
    {"MissingPaymentTypes",
     [](xbase::Environment &, const fs::path &b) { fs::remove(b / "DBF/SPRVOP.dbf"); },
     "Не нахожу файл DBF\\SPRVOP.DBF\nПапка информационной базы: ", false, kRestore},
    {"ComputersWithoutNumber",
     [](xbase::Environment &env, const fs::path &b) {
         reshape(env, b / "DBF/IDCOMP.dbf", [](Fields &f) { dropField(f, "NUMBER"); });
     },
     "Файл IdComp, нет поля \"NUMBER\" C(10)", true, "", common::MessageKind::Attention},
    {"PayRecordsWithNarrowNp",
     [](xbase::Environment &env, const fs::path &b) {
         reshape(env, b / "DBF/ZARVX.dbf", [](Fields &f) { setWidth(f, "NP", 4); });
     },
     "В файле ZarVx.DBF поле NP д.б. N(5)", false, kDevelopers},
    {"EmployeesWithoutIndeksf",
     [](xbase::Environment &env, const fs::path &b) {
         reshape(env, b / "DBF/SPRRAB.dbf", [](Fields &f) { dropField(f, "INDEKSF"); });
     },
     "В справочнике SPRRAB.DBF не нахожу поле INDEKSF N(6)", false, kDevelopers},
    {"PersonsWithNarrowParent",
     [](xbase::Environment &env, const fs::path &b) {
         reshape(env, b / "DBF/SPRFL.dbf", [](Fields &f) { setWidth(f, "PARENT", 8); });
     },
     "В справочнике SPRFL.DBF не нахожу поле PARENT N(10)", false, kDownload},
    {"OneBookWithShortNames",
     [](xbase::Environment &env, const fs::path &b) {
         reshape(env, b / "DBF/SPRONE.dbf", [](Fields &f) { setWidth(f, "NAME", 60); });
     },
     "Файл SprOne, поле \"NAME\" д.б. C(100)", false, kDevelopers},
    {"EmployeeFieldNotInDictionary",
     [](xbase::Environment &env, const fs::path &b) {
         reshape(env, b / "DBF/SPRRAB.dbf", [](Fields &f) {
             f.push_back({"EXTRA", 'C', 0, 5, 0});
         });
     },
     "В справочнике STRUC.DBF не нахожу поле \"EXTRA\" списка работников", true, ""},
    {"OrdersWithoutTarget",
     [](xbase::Environment &env, const fs::path &b) {
         reshape(env, b / "DBF/KADRS.dbf", [](Fields &f) { dropField(f, "TARGET"); });
     },
     "В файле \"Кадры\" не нахожу поле TARGET C(50)", false, kDevelopers},
};

class StartupDefectTest : public StartupChecksTest, public ::testing::WithParamInterface<Defect>
{
};

TEST_P(StartupDefectTest, GivesItsMessageAndVerdict)
{
    const Defect &d = GetParam();
    d.make(env, folder.path());
    const data::StartupResult result = run();
    EXPECT_EQ(result.verdict, d.verdict);
    const std::vector<QString> texts = messenger.texts(d.kind);
    ASSERT_EQ(texts.size(), 1u) << (texts.empty() ? "" : texts[0].toStdString());
    EXPECT_EQ(messenger.messages.size(), 1u) << "no other box";
    EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8(d.message))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QString::fromUtf8(d.advice))) << texts[0].toStdString();
    if (!*d.advice) {
        EXPECT_FALSE(texts[0].contains(QStringLiteral("Для решения")));
    }
    EXPECT_TRUE(messenger.texts(common::MessageKind::Error).empty());
    EXPECT_EQ(logins, d.verdict ? 1 : 0); // a refused start asks nobody for a password
    if (!d.verdict) {
        ASSERT_FALSE(sink.labels.empty());
        EXPECT_NE(sink.labels.back(), QStringLiteral("Проверка успешно завершена..."));
    }
}

TEST_F(StartupChecksTest, EveryMissingFileIsNamedInOneMessageWithTheBaseFolder)
{
    fs::remove(file("DBF/SPRVOP.dbf"));
    fs::remove(file("DBF/JUROP.dbf"));
    fs::remove(file("KLADR/CITY.dbf"));
    const data::StartupResult result = run();
    EXPECT_FALSE(result.verdict);
    EXPECT_EQ(logins, 0);
    const std::vector<QString> texts = warnings();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], data::StartupChecks::MissingFilesText(
                            {QStringLiteral("Не нахожу файл JUROP.DBF - журнал операций"),
                             QStringLiteral("Не нахожу файл \"KLADR\\CITY.DBF\""),
                             QStringLiteral("Не нахожу файл DBF\\SPRVOP.DBF")},
                            dm.GetCurrentFolder()));
    EXPECT_TRUE(texts[0].contains(QDir::toNativeSeparators(folder.qpath())));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Без этих файлов")));
    EXPECT_TRUE(messenger.texts(common::MessageKind::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(Base, StartupDefectTest, ::testing::ValuesIn(kDefects),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StartupChecksTest, DictionaryEntryOfAnotherTypeIsOnlyAWarning)
{
    const fs::path struc = file("DBF/STRUC.dbf");
    const std::vector<Row> rows = readRows(env, struc);
    for (size_t r = 0; r < rows.size(); ++r)
        if (QString::fromStdString(rows[r].at("FILE_COD")).trimmed() == QLatin1String("SR") &&
            QString::fromStdString(rows[r].at("FIELD_NAME")).trimmed() == QLatin1String("FAM"))
            editRow(env, struc, uint32_t(r + 1), {{"FIELD_TYPE", "N"}});
    fs::remove(file("DBF/STRUC.cdx"));

    EXPECT_TRUE(run().verdict);
    EXPECT_EQ(warnings(),
              std::vector<QString>{QStringLiteral(
                  "В справочнике STRUC.DBF поле \"FAM\" списка работников имеет разный тип")});
}

TEST_F(StartupChecksTest, SettingsWithoutARowGetTheDefaultRow)
{
    const fs::path zsetup = file("DBF/ZSETUP.dbf");
    reshape(env, zsetup, [](Fields &) {});
    {
        auto t = openExclusive(env, zsetup);
        t->zap();
    }
    EXPECT_TRUE(run().verdict);
    dm.CloseAllFiles();
    const std::vector<Row> rows = readRows(env, zsetup);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("DT_C"), QDate::currentDate().toString("yyyyMM").toStdString());
    EXPECT_EQ(QString::fromStdString(rows[0].at("NAME_OR")).trimmed(),
              QStringLiteral("ООО \"Рога и копыта\""));
}

TEST_F(StartupChecksTest, SettingsWhoseOnlyRowIsDeletedGetItBack)
{
    const fs::path zsetup = file("DBF/ZSETUP.dbf");
    editRow(env, zsetup, 1, {{"NAME_OR", "ООО \"Свое\""}, {"DT_C", "202406"}}, true);
    EXPECT_TRUE(run().verdict);
    dm.CloseAllFiles();
    const std::vector<Row> rows = readRows(env, zsetup);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("*"), "0");
    EXPECT_EQ(rows[0].at("DT_C"), "202406");
}

TEST_F(StartupChecksTest, OlderSettingsAreUpgradedAndTheStartSoundPlays)
{
    const fs::path zsetup = file("DBF/ZSETUP.dbf");
    reshape(env, zsetup, [](Fields &f) { dropField(f, "PANELH"); });
    editRow(env, zsetup, 1, {{"FS_IN", "T"}, {"SOUNDIN", "start.wav"}});
    EXPECT_TRUE(run().verdict);
    EXPECT_TRUE(messenger.messages.empty());
    EXPECT_EQ(sink.sounds, std::vector<QString>{QStringLiteral("start.wav")});
    EXPECT_NE(std::find(sink.labels.begin(), sink.labels.end(),
                        QStringLiteral("Установки. Проверка структуры...")),
              sink.labels.end());
    ASSERT_TRUE(dm.TableSet.isOpen());
    EXPECT_EQ(dm.TableSet->fields().size(), 71u);
}

TEST_F(StartupChecksTest, UpgradeRefusedWhileAnotherWorkstationHoldsTheTable)
{
    const fs::path zsetup = file("DBF/ZSETUP.dbf");
    reshape(env, zsetup, [](Fields &f) { dropField(f, "PANELH"); });
    const QByteArray bytes = readBytes(zsetup);
    Holder other(zsetup);
    ASSERT_TRUE(other.holding());
    EXPECT_FALSE(run().verdict);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_TRUE(warnings()[0].contains(QStringLiteral("ZSETUP")));
    dm.CloseAllFiles();
    EXPECT_EQ(readBytes(zsetup), bytes);
}

} // namespace
