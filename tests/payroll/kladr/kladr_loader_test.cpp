// The KLADR loader headless, on the empty base and source files written by the test: routing,
// the actuality sign, marked regions, code pages, loading again, overwriting, the field check,
// a folder without STREET.DBF, aborting, clearing beside another workstation and a damaged file.
#include "kladr_sources.h"

#include "../../data/data_fixture.h"

#include "common/progress_sink.h"
#include "payroll/kladr/kladr_loader.h"

#include <set>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using kladrtest::SourceRow;
using payroll::KladrCodePage;
using payroll::KladrLoader;
using Rows = std::set<std::tuple<std::string, std::string, std::string, std::string>>;

using kladrtest::emptyBase;

// Runs the loader against a fresh copy of the empty base and compares the four tables it fills
// with fixed expected rows. SetUp opens the base, writes DOS source files into a subfolder, reads
// the regions, sets the folder and unmarks region 1, so a test begins one call away from a load.
// The tests then change the sources or the loader's flags, call Load and check its result, the
// messages and the tables. The loader works on the data module, so it is created after the base
// opens and released before the base closes.
class KladrLoaderTest : public ::testing::Test, protected langbase::BaseCopy
{
protected:
    KladrLoaderTest() : BaseCopy(emptyBase(), "kladr_") {}

    void SetUp() override
    {
        open();
        if (HasFatalFailure())
            return;
        source = folder() / "source";
        fs::create_directories(source);
        writeSources(xbase::CodePage::Cp866);
        loader = std::make_unique<KladrLoader>(*dm, messenger);
        ASSERT_TRUE(loader->LoadRegions());
        loader->setFolder(QString::fromStdString(source.string()));
        unmark(1);
    }
    void TearDown() override
    {
        loader.reset();
        close();
    }

    void writeSources(xbase::CodePage cp, const char *kladrName = "KLADR.DBF",
                      const char *streetName = "street.dbf")
    {
        // The folder is emptied first, so a file written earlier under another letter case cannot
        // stay beside the new one.
        fs::remove_all(source);
        fs::create_directories(source);
        kladrtest::writeSource(source / kladrName, kladrtest::objectRows(), 13, cp);
        if (streetName)
            kladrtest::writeSource(source / streetName, kladrtest::streetRows(), 17, cp);
    }
    void unmark(int region)
    {
        // setMarked takes a place in the list, not a region number, so the number is looked up
        // first.
        for (size_t i = 0; i < loader->regions().size(); ++i)
            if (loader->regions()[i].number == region)
                loader->setMarked(int(i), false);
    }

    // Every row of a table of the base: NAME, SOCR, CODE, INDEX.
    Rows rows(const char *table)
    {
        xbase::OpenOptions o;
        o.path = (folder() / "KLADR" / table).string();
        // The index is not needed, since the set puts the rows in its own order.
        o.openIndex = false;
        std::unique_ptr<xbase::Table> t = env.open(o);
        Rows out;
        for (t->goTop(); !t->eof(); t->skip()) {
            auto text = [&](int f) {
                // Character fields are padded with spaces to their width; trimming lets them equal
                // the short literals below.
                return QString::fromStdString(t->text(f)).trimmed().toStdString();
            };
            // Identical rows merge in the set, so a size taken from it is a number of distinct
            // rows.
            out.insert({text(0), text(1), text(2), text(3)});
        }
        return out;
    }
    size_t count(const char *table) { return rows(table).size(); }

    fs::path source;
    std::unique_ptr<KladrLoader> loader;
};

// The stored name is in capitals with the type appended: "Белоярский" and "р-н" give "БЕЛОЯРСКИЙ
// Р-Н". An object's code loses the two digits of the actuality sign, so 6600500000000 becomes
// 66005000000.
const Rows kDistricts = {{"БЕЛОЯРСКИЙ Р-Н", "Р-Н", "66005000000", "624030"}};
// Москва has a code with nothing but the region filled and still belongs here, by its type "г",
// while the provinces are stored in none of the tables. Майкоп is absent because region 1 is
// unmarked.
const Rows kCities = {{"ЕКАТЕРИНБУРГ Г", "Г", "66000001000", "620000"},
                      {"БЕЛОЯРСКИЙ ПГТ", "ПГТ", "66005001000", "624030"},
                      {"ТОБОЛЬСК Г", "Г", "72000001000", "626150"},
                      {"МОСКВА Г", "Г", "77000000000", "101000"},
                      {"ЗЕЛЕНОГРАД Г", "Г", "77000002000", "124460"}};
// Таборинский has a district's code but the type "у", and is expected among the villages. Старое
// is absent because its code ends in 51, not 00.
const Rows kVillages = {{"ПЕТРОВКА 2-Я Д", "Д", "66005000001", ""},
                        {"ПЕТРОВКА Д", "Д", "66005000002", "624051"},
                        {"ТАБОРИНСКИЙ У", "У", "66010000000", "624120"}};
// Unlike the objects, streets keep all 17 characters of the code, the sign included. Малышева
// stands twice in the source with one code and is expected once; Старая, with the sign 51, is left
// out.
const Rows kStreets = {{"ЛЕНИНА ПР-КТ", "ПР-КТ", "66000001000000100", "620014"},
                       {"МАЛЫШЕВА УЛ", "УЛ", "66000001000000200", ""},
                       {"ТВЕРСКАЯ УЛ", "УЛ", "77000000000000100", "125009"}};

TEST_F(KladrLoaderTest, LoadsTheCurrentObjectsOfTheMarkedRegionsInEitherCodePage)
{
    struct Case
    {
        const char *what;
        xbase::CodePage cp;
        int headerByte; // -1: as written
        KladrCodePage detected;
    } cases[] = {
        {"DOS", xbase::CodePage::Cp866, -1, KladrCodePage::Dos},
        {"WIN with its header byte", xbase::CodePage::Cp1251, 0xC9, KladrCodePage::Win},
        {"WIN without it", xbase::CodePage::Cp1251, 0, KladrCodePage::Win},
        {"DOS without it", xbase::CodePage::Cp866, 0, KladrCodePage::Dos},
    };
    // Each case gets an empty base again; rows left by the case before would hide a load that
    // wrote nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        close();
        fs::remove_all(folder());
        fs::copy(emptyBase(), folder(), fs::copy_options::recursive);
        open();
        writeSources(c.cp);
        // Only KLADR.DBF has its byte changed. Zero is one of the values tried, so -1 marks the
        // case that leaves the header alone. With a zero there the header names no code page, and
        // the answer has to come from the text.
        if (c.headerByte >= 0)
            kladrtest::setHeaderCodePage(source / "KLADR.DBF", uint8_t(c.headerByte));
        loader = std::make_unique<KladrLoader>(*dm, messenger);
        ASSERT_TRUE(loader->LoadRegions());
        loader->setFolder(QString::fromStdString(source.string()));
        unmark(1);
        messenger.messages.clear();
        EXPECT_EQ(loader->DetectCodePage(), c.detected);
        // The load gets the expected code page, not the returned one, so a wrong detection fails
        // its own check without spoiling the rows compared below.
        loader->codePage = c.detected;
        const KladrLoader::Result r = loader->Load(nullptr);
        EXPECT_EQ(r.outcome, KladrLoader::Result::Loaded);
        // The one skipped row is "Сломанный" with the code "66АБВ". Obsolete rows, rows of the
        // unmarked region and the repeated street are left out without being counted here.
        EXPECT_EQ(r.skipped, 1);
        EXPECT_EQ(rows("DISTRICT"), kDistricts);
        EXPECT_EQ(rows("CITY"), kCities);
        EXPECT_EQ(rows("VILLAGE"), kVillages);
        EXPECT_EQ(rows("STREET"), kStreets);
        const auto infos = messenger.texts(common::MessageKind::Info);
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_TRUE(infos[0].startsWith(QStringLiteral("Обновили КЛАДР. Время 00:00:")));
        EXPECT_TRUE(infos[0].contains(QStringLiteral("не являются записями КЛАДР: 1")));
    }
    // The folder used is remembered in the settings table. Only the beginning is compared, so
    // whatever follows the folder in the field does not matter.
    EXPECT_EQ(dm->TableSet->text(dm->TableSet->fieldIndex("PATH_KLADR"))
                  .substr(0, source.string().size()),
              source.string());
}

TEST_F(KladrLoaderTest, LoadingAgainAddsNothingAndOverwriteRewritesOnlyTheSameObject)
{
    ASSERT_EQ(loader->Load(nullptr).outcome, KladrLoader::Result::Loaded);
    KladrLoader::Result again = loader->Load(nullptr);
    // The result counts rows put into the base, so a second load of the same files gives zero for
    // objects and streets together.
    EXPECT_EQ(again.objects + again.streets, 0);
    EXPECT_EQ(rows("VILLAGE"), kVillages);

    // A changed index in the source: rewritten where the whole name agrees, and "ПЕТРОВКА Д"
    // never rewrites "ПЕТРОВКА 2-Я Д".
    std::vector<SourceRow> changed = kladrtest::objectRows();
    // The comparison is with the whole name, so "Петровка 2-я" keeps its empty index.
    for (SourceRow &r : changed)
        if (r.name == "Петровка")
            r.index = "624099";
    kladrtest::writeSource(source / "KLADR.DBF", changed, 13, xbase::CodePage::Cp866);
    loader->overwrite = true;
    again = loader->Load(nullptr);
    // With overwriting on, unchanged objects are counted too: one district, five cities and three
    // villages make nine, though a single index differs.
    EXPECT_EQ(again.objects, 9);
    Rows villages = kVillages;
    villages.erase({"ПЕТРОВКА Д", "Д", "66005000002", "624051"});
    villages.insert({"ПЕТРОВКА Д", "Д", "66005000002", "624099"});
    EXPECT_EQ(rows("VILLAGE"), villages);
    EXPECT_EQ(rows("CITY"), kCities);
    EXPECT_EQ(rows("STREET"), kStreets);
}

TEST_F(KladrLoaderTest, SourcesWithOtherFieldsAreRefusedBeforeAnythingChanges)
{
    struct Case
    {
        const char *file;
        const char *text;
    } cases[] = {
        {"KLADR.DBF", "Файл KLADR.DBF. Не совпадает формат полей , SODE"},
        {"STREET.DBF", "Файл STREET.DBF. Не совпадает формат полей , SODE"},
    };
    ASSERT_EQ(loader->Load(nullptr).outcome, KladrLoader::Result::Loaded);
    // Set only after the first load has filled the tables; a refusal that came after the clearing
    // would then show as missing rows.
    loader->clearFirst = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Both files are written whole again in each pass, so the second case meets a good
        // KLADR.DBF. The upper-case names make the narrow file replace the good one where letter
        // case matters.
        writeSources(xbase::CodePage::Cp866, "KLADR.DBF", "STREET.DBF");
        const bool streets = std::string(c.file) == "STREET.DBF";
        kladrtest::writeSource(source / c.file,
                               streets ? kladrtest::streetRows() : kladrtest::objectRows(),
                               streets ? 17 : 13, xbase::CodePage::Cp866, 8);
        messenger.messages.clear();
        EXPECT_EQ(loader->Load(nullptr).outcome, KladrLoader::Result::Refused);
        EXPECT_EQ(messenger.texts(common::MessageKind::Warning),
                  std::vector<QString>{QString::fromUtf8(c.text)});
        // Not even cleared.
        EXPECT_EQ(rows("CITY"), kCities);
        // In the second case KLADR.DBF is good and only the streets' file is refused, so both
        // files have to be checked before the first change.
        EXPECT_EQ(rows("STREET"), kStreets);
    }
}

TEST_F(KladrLoaderTest, AFolderWithoutStreetsLoadsTheObjects)
{
    writeSources(xbase::CodePage::Cp866, "kladr.dbf", nullptr);
    const KladrLoader::Result r = loader->Load(nullptr);
    EXPECT_EQ(r.outcome, KladrLoader::Result::Loaded);
    // A missing street file is no failure: the outcome stays Loaded, and this flag and the message
    // tell that the streets were left out. The lower-case name also shows that KLADR.DBF is found
    // in either case.
    EXPECT_FALSE(r.streetsLoaded);
    EXPECT_EQ(rows("CITY"), kCities);
    EXPECT_EQ(count("STREET"), 0u);
    const auto infos = messenger.texts(common::MessageKind::Info);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_TRUE(infos[0].contains(QStringLiteral("улицы не загружены")));
}

TEST_F(KladrLoaderTest, OneMarkedRegionEndsTheScanAtTheNextRegion)
{
    // With 66 alone marked, the lowest and the highest marked region are the same. The source rows
    // stand in code order, so nothing of 66 can follow the first row of 72.
    loader->setAllMarked(false);
    for (size_t i = 0; i < loader->regions().size(); ++i)
        if (loader->regions()[i].number == 66)
            loader->setMarked(int(i), true);
    EXPECT_EQ(loader->lowestMarked(), 66);
    EXPECT_EQ(loader->highestMarked(), 66);
    common::RecordingProgress progress;
    ASSERT_EQ(loader->Load(&progress).outcome, KladrLoader::Result::Loaded);
    // One run of the progress display for each source file, the objects first.
    ASSERT_EQ(progress.runs.size(), 2u);
    // The objects' scan read up to Тюменская (row 12 of 15), the streets' up to Тверская (6).
    EXPECT_EQ(progress.runs[0].positions.back(), 12);
    EXPECT_EQ(progress.runs[1].positions.back(), 6);
    // Екатеринбург and the "пгт" Белоярский.
    EXPECT_EQ(count("CITY"), 2u);
    EXPECT_EQ(count("STREET"), 2u);
}

TEST_F(KladrLoaderTest, AnAbortKeepsTheRowsWrittenSoFar)
{
    common::RecordingProgress progress;
    progress.cancelAtPosition = 7;
    messenger.scriptAnswer(common::DialogResult::Yes);
    KladrLoader::Result r = loader->Load(&progress);
    EXPECT_EQ(r.outcome, KladrLoader::Result::Aborted);
    EXPECT_EQ(messenger.texts(common::MessageKind::Confirm),
              std::vector<QString>{QStringLiteral("Хотите прервать обновление КЛАДР")});
    // Rows 1-7 were read before the question: Екатеринбург, the district, the "пгт" and
    // Петровка 2-я were put.
    EXPECT_EQ(r.objects, 4);
    // The tables hold as many rows as the result reports: an abort takes nothing back. The streets
    // are still empty because their file comes after the objects'.
    EXPECT_EQ(count("CITY") + count("DISTRICT") + count("VILLAGE"), 4u);
    EXPECT_EQ(count("STREET"), 0u);
    EXPECT_TRUE(messenger.texts(common::MessageKind::Info).empty());
    // The progress run is closed on an abort as well.
    EXPECT_TRUE(progress.runs.back().ended);

    // "Нет" goes on to the end.
    progress.cancelAtPosition = 2;
    messenger.scriptAnswer(common::DialogResult::No);
    // This load starts over the four rows the abort left behind.
    r = loader->Load(&progress);
    EXPECT_EQ(r.outcome, KladrLoader::Result::Loaded);
    EXPECT_EQ(rows("VILLAGE"), kVillages);
    EXPECT_EQ(rows("STREET"), kStreets);
}

TEST_F(KladrLoaderTest, ClearingIsAllOrNone)
{
    ASSERT_EQ(loader->Load(nullptr).outcome, KladrLoader::Result::Loaded);
    // Rows of an earlier load that the new files do not have.
    std::vector<SourceRow> fewer = {{"Екатеринбург", "г", "6600000100000", "620000"}};
    kladrtest::writeSource(source / "KLADR.DBF", fewer, 13, xbase::CodePage::Cp866);
    // Without a street file, whatever STREET holds after the next loads can only come from the
    // first one.
    fs::remove(source / "street.dbf");
    loader->clearFirst = true;
    {
        // One held table is enough to stop the clearing of all four. The load itself still goes on
        // and reports Loaded, adding to the old rows. The inner block ends the hold before the
        // last load, which can then clear.
        datatest::Holder other(folder() / "KLADR" / "CITY.dbf");
        ASSERT_TRUE(other.holding());
        messenger.messages.clear();
        EXPECT_EQ(loader->Load(nullptr).outcome, KladrLoader::Result::Loaded);
        EXPECT_EQ(messenger.texts(common::MessageKind::Error),
                  std::vector<QString>{QStringLiteral(
                      "Не могу очистить данные, поскольку это требует монопольного режима!!!")});
        EXPECT_EQ(rows("VILLAGE"), kVillages);
        EXPECT_EQ(rows("STREET"), kStreets);
    }
    EXPECT_EQ(loader->Load(nullptr).outcome, KladrLoader::Result::Loaded);
    EXPECT_EQ(count("CITY"), 1u);
    EXPECT_EQ(count("VILLAGE") + count("DISTRICT") + count("STREET"), 0u);
}

TEST_F(KladrLoaderTest, ANameTheBasesCodePageCannotHoldIsSkipped)
{
    // "Ђ" is in the Windows code page and not in the DOS one the base keeps its text in.
    std::vector<SourceRow> objects = kladrtest::objectRows();
    // Place 8 is right after "Петровка", so the codes stay in rising order: 200, 300, 351.
    objects.insert(objects.begin() + 8, {"Ђурђевац", "д", "6600500000300", ""});
    kladrtest::writeSource(source / "KLADR.DBF", objects, 13, xbase::CodePage::Cp1251);
    kladrtest::writeSource(source / "street.dbf", kladrtest::streetRows(), 17,
                           xbase::CodePage::Cp1251);
    loader->codePage = KladrCodePage::Win;
    const KladrLoader::Result r = loader->Load(nullptr);
    EXPECT_EQ(r.outcome, KladrLoader::Result::Loaded);
    // The broken code and this name. VILLAGE must stay as expected, so the name is not stored with
    // a substitute letter either.
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(rows("VILLAGE"), kVillages);
    EXPECT_EQ(rows("CITY"), kCities);
}

TEST_F(KladrLoaderTest, DamagedSourcesAreRefusedWithTheirCause)
{
    struct Case
    {
        const char *file;
        int cut;           // bytes cut off the end; 0: the header overwritten
        const char *start; // the start of the message
    } cases[] = {
        {"KLADR.DBF", 200, "Файл KLADR.DBF поврежден"},
        {"street.dbf", 50, "Файл STREET.DBF поврежден"},
        {"KLADR.DBF", 0, "Файл KLADR.DBF поврежден"}, // records longer than the file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.cut));
        writeSources(xbase::CodePage::Cp866);
        const fs::path file = source / c.file;
        if (c.cut > 0) {
            // The header still promises all the rows. An object record takes 89 bytes, so 200
            // removes more than two of them; a street record takes 93, so 50 ends the file inside
            // the last one.
            fs::resize_file(file, fs::file_size(file) - uintmax_t(c.cut));
        } else {
            QByteArray bytes = datatest::readBytes(file);
            // In a DBF header these four bytes are the header length and the record length, low
            // byte first: here 1 and 65535. The size is passed because the zero byte would
            // otherwise end the string.
            bytes.replace(8, 4, QByteArray("\x01\x00\xff\xff", 4));
            datatest::writeBytes(file, bytes);
        }
        messenger.messages.clear();
        const KladrLoader::Result r = loader->Load(nullptr);
        EXPECT_NE(r.outcome, KladrLoader::Result::Loaded);
        const auto errors = messenger.texts(common::MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(c.start))) << errors[0].toStdString();
        EXPECT_TRUE(messenger.texts(common::MessageKind::Info).empty());
        // Nothing may be written even when only the streets are damaged, so both files are
        // examined before the first object is put.
        EXPECT_EQ(count("CITY") + count("VILLAGE") + count("DISTRICT") + count("STREET"), 0u);
    }
}

} // namespace
