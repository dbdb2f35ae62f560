// HR orders of a base written before the order fields got their names (the fixture
// fixtures/orders-2025: the KADRS of that structure, with a field the users added): the start
// carries every row and value over by meaning, the dictionary follows the table, and a start
// killed in the middle is finished by the next one.
#include "startup_fixture.h"

#include "data/orders_upgrade.h"
#include "data/startup_checks.h"

#include "base_source.h"
#include "base_writer.h"

#include <algorithm>

using namespace datatest;
using namespace startuptest;

namespace {

const fs::path kFixture = MARDIAN_SOURCE_DIR "/tests/data/fixtures/orders-2025";

// The repository's base with KADRS (and so its dictionary) from the fixture.
const fs::path &olderBase()
{
    static const testbase::GeneratedBase base("orders_2025_base_", [](const fs::path &out) {
        const fs::path source = out.string() + "-source";
        fs::remove_all(source);
        fs::copy(MARDIAN_SOURCE_DIR "/base", source, fs::copy_options::recursive);
        for (const char *file : {"KADRS.fields", "KADRS.rows"})
            fs::copy_file(kFixture / file, source / "DBF" / file,
                          fs::copy_options::overwrite_existing);
        mkbase::writeBase(mkbase::loadBaseSource(source), out);
        fs::remove_all(source);
    });
    return base.path();
}

// Where a value of the older structure belongs now: a transfer's NC, DOLJ were its new place
// and NC1, DOLJ1 its previous one; every other order's NC, DOLJ were its place.
std::string newName(const std::string &old, bool transfer)
{
    static const std::map<std::string, std::string> renamed = {
        {"NC", "NC1"},    {"DOLJ", "DOLJ1"}, {"NC1", "NC2"},   {"DOLJ1", "DOLJ2"},
        {"DATN", "DAT1"}, {"DATK", "DAT2"},  {"DNI", "DAYOTP"}};
    static const std::map<std::string, std::string> transferred = {
        {"NC", "NC2"}, {"DOLJ", "DOLJ2"}, {"NC1", "NC1"}, {"DOLJ1", "DOLJ1"}};
    if (transfer && transferred.count(old))
        return transferred.at(old);
    return renamed.count(old) ? renamed.at(old) : old;
}

std::string trimmed(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The live KADRS rows of the dictionary, in field order, their texts trimmed.
std::vector<Row> ordersDictionary(xbase::Environment &env, const fs::path &struc)
{
    std::vector<Row> rows;
    for (Row r : readRows(env, struc)) {
        for (auto &[field, value] : r)
            value = trimmed(value);
        if (r.at("*") == "0" && r.at("FILE_COD") == "KADRS")
            rows.push_back(r);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return std::stoi(a.at("FIELD_NUMB")) < std::stoi(b.at("FIELD_NUMB"));
    });
    return rows;
}

class OrdersUpgradeTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        for (const char *table : {"DBF/KADRS.dbf", "DBF/STRUC.dbf"})
            fs::copy_file(olderBase() / table, file(table), fs::copy_options::overwrite_existing);
        // A deleted order stays deleted; a caption the users wrote stays with its field.
        editRow(env, kadrs(), 6, {}, true);
        editDictionary("DATN", "Начало отпуска");
        editDictionary("NC1", "Откуда переведен");
        before = readRows(env, kadrs());
    }

    fs::path kadrs() const { return file("DBF/KADRS.dbf"); }
    fs::path struc() const { return file("DBF/STRUC.dbf"); }

    void editDictionary(const std::string &field, const std::string &caption)
    {
        const std::vector<Row> rows = readRows(env, struc());
        for (size_t r = 0; r < rows.size(); ++r)
            if (trimmed(rows[r].at("FILE_COD")) == "KADRS" &&
                trimmed(rows[r].at("FIELD_NAME")) == field)
                editRow(env, struc(), uint32_t(r + 1), {{"FIELD_MSG", caption}});
    }

    bool start()
    {
        data::StartupChecks checks(dm);
        const bool verdict = checks.RunChecks();
        dm.CloseAllFiles();
        return verdict;
    }

    // Every value of every order is in its new field, deleted marks kept; MSG is empty.
    void expectOrdersCarriedOver()
    {
        const std::vector<Row> after = readRows(env, kadrs());
        ASSERT_EQ(after.size(), before.size());
        for (size_t r = 0; r < before.size(); ++r) {
            const bool transfer = trimmed(before[r].at("ID")) == "ПЕРЕВОД";
            for (const auto &[field, value] : before[r])
                EXPECT_EQ(after[r].at(newName(field, transfer)), value)
                    << "row " << r + 1 << ", " << field;
            EXPECT_EQ(trimmed(after[r].at("MSG")), "");
        }
    }

    // The layout the base comes with, the users' field where it was; the dictionary describes
    // it field for field, with the captions the base comes with except the users' own.
    void expectLayoutAndDictionary()
    {
        const Fields upgraded = fieldsOf(env, kadrs());
        Fields withoutUsers = upgraded;
        dropField(withoutUsers, "PRIM");
        const Fields shipped = fieldsOf(env, pristineBase() / "DBF/KADRS.dbf");
        ASSERT_EQ(names(withoutUsers), names(shipped));
        for (size_t i = 0; i < shipped.size(); ++i) {
            EXPECT_EQ(withoutUsers[i].type, shipped[i].type) << shipped[i].name;
            EXPECT_EQ(withoutUsers[i].length, shipped[i].length) << shipped[i].name;
            EXPECT_EQ(withoutUsers[i].decimals, shipped[i].decimals) << shipped[i].name;
        }

        const std::vector<Row> dictionary = ordersDictionary(env, struc());
        ASSERT_EQ(dictionary.size(), upgraded.size());
        std::map<std::string, Row> shippedRows;
        for (const Row &r : ordersDictionary(env, pristineBase() / "DBF/STRUC.dbf"))
            shippedRows[r.at("FIELD_NAME")] = r;
        for (size_t i = 0; i < upgraded.size(); ++i) {
            const Row &row = dictionary[i];
            const std::string &name = upgraded[i].name;
            ASSERT_EQ(row.at("FIELD_NAME"), name);
            EXPECT_EQ(row.at("FIELD_LEN"), std::to_string(upgraded[i].length)) << name;
            if (name == "PRIM")
                EXPECT_EQ(row.at("FIELD_MSG"), "Примечание кадровика");
            else if (name == "DAT1")
                EXPECT_EQ(row.at("FIELD_MSG"), "Начало отпуска");
            else
                for (const char *column : {"FIELD_TYPE", "FIELD_MSG", "SHORT_MSG", "SPRAV"})
                    EXPECT_EQ(row.at(column), shippedRows.at(name).at(column))
                        << name << "." << column;
        }
    }

    std::vector<Row> before;
};

TEST_F(OrdersUpgradeTest, StartCarriesEveryOrderOverByMeaning)
{
    EXPECT_TRUE(start());
    for (const auto &m : messenger.messages)
        ADD_FAILURE() << m.text.toStdString();
    expectOrdersCarriedOver();
    expectLayoutAndDictionary();
    // The transfer from department 2 to 4, the leave of 14 days, spelled out.
    const std::vector<Row> after = readRows(env, kadrs());
    EXPECT_EQ((std::vector<std::string>{after[1].at("NC1"), after[1].at("DOLJ1"),
                                        after[1].at("NC2"), after[1].at("DOLJ2")}),
              (std::vector<std::string>{"2", "31", "4", "55"}));
    EXPECT_EQ(after[0].at("NC1"), "2");
    EXPECT_EQ(after[0].at("NC2"), "");
    EXPECT_EQ(after[2].at("DAT1"), "01.07.2025");
    EXPECT_EQ(after[2].at("DAYOTP"), "14");
    EXPECT_EQ(after[5].at("*"), "1");

    // The orders open with their tags; a second start finds nothing to do.
    ASSERT_TRUE(dm.OpenApDBF(dm.TableKadrs, request("DBF\\", "KADRS", "KD1")).ok());
    EXPECT_EQ(tagsOf(dm.TableKadrs).size(), 6u);
    dm.CloseAllFiles();
    const QByteArray table = readBytes(kadrs()), dictionary = readBytes(struc());
    EXPECT_TRUE(start());
    EXPECT_EQ(readBytes(kadrs()), table);
    EXPECT_EQ(readBytes(struc()), dictionary);
    EXPECT_TRUE(leftovers(file("DBF")).empty());
}

TEST_F(OrdersUpgradeTest, StartEndedBeforeTheDictionaryIsFinishedByTheNext)
{
    ASSERT_TRUE(dm.OpenApDBF(dm.TableKadrs, request("DBF\\", "KADRS", "KD1")).ok());
    ASSERT_EQ(data::UpgradeOrders(dm, dm.TableKadrs, request("DBF\\", "KADRS", "KD1")),
              data::UpgradeStatus::Rebuilt);
    dm.CloseAllFiles();
    EXPECT_EQ(ordersDictionary(env, struc())[7].at("FIELD_NAME"), "NC"); // not yet renamed
    EXPECT_TRUE(start());
    expectOrdersCarriedOver();
    expectLayoutAndDictionary();
}

// A start killed after the k-th rename of the swap (the .dbf, the .cdx): the next start
// finishes the swap and the dictionary, and no order or value is lost.
class OrdersUpgradeKillTest : public OrdersUpgradeTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(OrdersUpgradeKillTest, NextStartFinishesTheUpgradeWhole)
{
    ASSERT_TRUE(killedAfterRename(GetParam(), [&] { start(); }));
    ASSERT_TRUE(fs::exists(file("DBF/KADRS.upgrade")));

    EXPECT_TRUE(start());
    expectOrdersCarriedOver();
    expectLayoutAndDictionary();
    EXPECT_TRUE(leftovers(file("DBF")).empty());
}

INSTANTIATE_TEST_SUITE_P(AfterEachRename, OrdersUpgradeKillTest, ::testing::Values(1, 2));

TEST(OrdersPlan, TablesWithTheOrderFieldsNeedNoPlan)
{
    xbase::Environment env;
    datatest::TempFolder folder;
    const std::string path = (folder.path() / "KADRS").string();
    env.createTable(path, fieldsOf(env, pristineBase() / "DBF/KADRS.dbf"));
    EXPECT_FALSE(data::OrdersRebuildPlan(*openExclusive(env, path + ".dbf")));
}

} // namespace
