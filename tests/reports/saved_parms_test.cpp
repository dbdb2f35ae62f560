// Saved parameter values: the keys, the text, and table PS shared by several workstations.
#include "base_fixture.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/saved_parms.h"

#include "common/text_routines.h"

#include <map>

using namespace reports;
using namespace reportstest;
using namespace Qt::StringLiterals;

namespace {

class SavedParmsTest : public ReportsBaseTest
{
protected:
    // key of each row (ID1 + str(ID2,5) + str(TN,6)) -> PARMS
    std::multimap<std::string, QString> rows()
    {
        std::multimap<std::string, QString> out;
        auto t = openOwn("DBF/PS.dbf");
        for (t->goTop(); !t->eof(); t->skip()) {
            auto field = [&t](int i, int width) {
                return common::PadLeft(QString::fromStdString(t->text(i)), width);
            };
            out.emplace((field(0, 1) + field(1, 5) + field(2, 6)).toStdString(),
                        QString::fromStdString(t->memoText(3)));
        }
        return out;
    }
};

} // namespace

TEST(SavedParmsKeys, ReportsAndAlgorithmsHaveKeysOfSixCharacters)
{
    EXPECT_EQ(ReportKey(false, 7), u"o    7"_s);
    EXPECT_EQ(ReportKey(true, 7), u"r    7"_s);
    ReportDefinition algorithm;
    algorithm.ID = u"RAS"_s;
    algorithm.NO_OT = 12345;
    EXPECT_EQ(ReportKey(algorithm), u"r12345"_s);
    EXPECT_EQ(EmployeeReportKey(u"o    7"_s, 42), u"o    7    42"_s);
}

TEST(SavedParmsKeys, TheTextGivesBackEveryValueByItsExactName)
{
    const WrittenText text = SavedParmsText({{u"Дата"_s, u"01.12.2025"_s},
                                             {u"Вид"_s, u"Аванс; \"срочно\""_s},
                                             {u"вид"_s, u"другой"_s},
                                             {u"Сч.ёт"_s, u"  5  "_s}});
    ASSERT_TRUE(text.ok());
    EXPECT_TRUE(text.text.startsWith(u"Name=Дата,Value=\"01.12.2025\";\r\n"_s));
    EXPECT_EQ(SavedParmValue(text.text, u"Дата"_s), u"01.12.2025"_s);
    EXPECT_EQ(SavedParmValue(text.text, u"Вид"_s), u"Аванс; \"срочно\""_s);
    EXPECT_EQ(SavedParmValue(text.text, u"вид"_s), u"другой"_s) << "names compare with case";
    EXPECT_EQ(SavedParmValue(text.text, u"Сч.ёт"_s), u"5"_s)
        << "a name bare reading would cut is quoted; values come back trimmed";
    EXPECT_EQ(SavedParmValue(text.text, u"Нет"_s), QString());
    EXPECT_EQ(SavedParmValue(u"Name=Дата,Value=\"1\""_s, u"Дата"_s), QString())
        << "a line without its ';' gives nothing";
    EXPECT_FALSE(SavedParmsText({{u"A"_s, u"1\n2"_s}}).ok());
}

TEST_F(SavedParmsTest, TheSameValuesSavedTwiceWriteTheRowOnce)
{
    const QString text = u"Name=Дата,Value=\"01.12.2025\";\r\n"_s;
    ASSERT_TRUE(SavePS(dm, ReportKey(false, 7), text));
    const auto fpt = sizeOf("DBF/PS.fpt");
    ASSERT_TRUE(SavePS(dm, ReportKey(false, 7), text));
    EXPECT_EQ(sizeOf("DBF/PS.fpt"), fpt) << "an equal text is not written again";
    EXPECT_EQ(rows(), (std::multimap<std::string, QString>{{"o    7     0", text}}));
    EXPECT_EQ(InitPS(dm, ReportKey(false, 7), u"Дата"_s), u"01.12.2025"_s);
    ASSERT_TRUE(SavePS(dm, ReportKey(false, 7), u"Name=Дата,Value=\"02.12.2025\";\r\n"_s));
    EXPECT_EQ(InitPS(dm, ReportKey(false, 7), u"Дата"_s), u"02.12.2025"_s);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(SavedParmsTest, AnEmployeesKeyFallsBackToTheReportsValues)
{
    const QString key = ReportKey(false, 7);
    const QString own = EmployeeReportKey(key, 42);
    EXPECT_EQ(InitPS(dm, own, u"A"_s), QString()) << "no rows at all";
    ASSERT_TRUE(SavePS(dm, own, u"Name=A,Value=\"свое\";\r\n"_s));
    EXPECT_EQ(InitPS(dm, key, u"A"_s), QString()) << "an employee's row is not the report's";
    ASSERT_TRUE(SavePS(dm, key, u"Name=A,Value=\"общее\";\r\n"_s));
    EXPECT_EQ(InitPS(dm, own, u"A"_s), u"свое"_s) << "the report's row left the employee's alone";
    EXPECT_EQ(InitPS(dm, key, u"A"_s), u"общее"_s);
    EXPECT_EQ(InitPS(dm, EmployeeReportKey(key, 43), u"A"_s), u"общее"_s);
    EXPECT_EQ(InitPS(dm, ReportKey(true, 7), u"A"_s), QString()) << "an algorithm of that number";
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(SavedParmsTest, ANumberAboveFiveDigitsIsRefusedAndNothingWritten)
{
    EXPECT_FALSE(SavePS(dm, ReportKey(false, 100000), u"Name=A,Value=\"1\";\r\n"_s));
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              std::vector<QString>{u"Значения параметров не сохранены: номер отчета в ключе "
                                   "«o100000» больше 99999."_s});
    EXPECT_TRUE(rows().empty());
}

TEST_F(SavedParmsTest, ARowHeldByAnotherWorkstationIsReportedAndNothingWritten)
{
    const QString key = ReportKey(true, 3);
    ASSERT_TRUE(SavePS(dm, key, u"Name=A,Value=\"1\";\r\n"_s));
    dm.CloseTable(dm.TablePS);
    Station holder({"lock", file("DBF/PS.dbf").string(), "1"});
    ASSERT_EQ(holder.answer(), "ok");
    env.settings().lockWaitMs = 100;
    const auto fpt = sizeOf("DBF/PS.fpt");

    EXPECT_FALSE(SavePS(dm, key, u"Name=A,Value=\"2\";\r\n"_s));
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              std::vector<QString>{u"Значения параметров не сохранены: их запись сейчас занята "
                                   "другим пользователем."_s});
    EXPECT_EQ(rows(), (std::multimap<std::string, QString>{
                          {"r    3     0", u"Name=A,Value=\"1\";\r\n"_s}}));
    EXPECT_EQ(sizeOf("DBF/PS.fpt"), fpt);
    // The caller goes on: another key is saved while the row stays held.
    EXPECT_TRUE(SavePS(dm, ReportKey(true, 4), u"Name=A,Value=\"3\";\r\n"_s));
    EXPECT_EQ(InitPS(dm, key, u"A"_s), u"1"_s);
}

TEST_F(SavedParmsTest, TwoWorkstationsSavingANewKeyAtOnceMakeOneRow)
{
    Station first({"save", folder.path().string(), "Name=A,Value=\"1\";"});
    Station second({"save", folder.path().string(), "Name=A,Value=\"2\";"});
    ASSERT_EQ(first.answer(), "ok");
    ASSERT_EQ(second.answer(), "ok");
    // Both are given each new key at the same moment, many times over.
    std::vector<std::string> keys;
    for (int n = 1; n <= 500; ++n) {
        keys.push_back(ReportKey(n % 2 == 0, n).toStdString());
        first.tell(keys.back());
        second.tell(keys.back());
        ASSERT_EQ(first.answer(), "saved");
        ASSERT_EQ(second.answer(), "saved");
    }
    const auto stored = rows();
    EXPECT_EQ(stored.size(), keys.size());
    for (const std::string &key : keys)
        EXPECT_EQ(stored.count(key + "     0"), 1u) << key;
}
