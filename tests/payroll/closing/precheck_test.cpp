// The pre-check of month closing: what blocks it and with which texts, and the new month's table
// it makes.
#include "../../data/base_files_fixture.h"
#include "closing_fixture.h"

#include <gmock/gmock.h>

#include "data/base_files/operation_journal.h"
#include "lang/analyzer.h"
#include "lang/vars.h"
#include "payroll/closing/closing_commit.h"

namespace closingtest {
namespace {

using payroll::MonthClosing;

const QString kCannot = QStringLiteral("Не могу завершить месяц!!!\n");

const std::string kBrokenAlgorithm = "IF SR.TN > 0\r\nФОРМИРОВАТЬ(1, 299)\r\n";

// The compiler's own message for the broken algorithm.
QString compilerMessage()
{
    lang::TVars vars;
    lang::CurrentVarsScope current(&vars);
    lang::TLexicalAnalyzer a;
    try {
        a.CompileText(QString::fromStdString(kBrokenAlgorithm));
    } catch (const std::exception &) {
    }
    return a.lastError();
}

void changeArchivField(mkbase::BaseSource &base, const std::string &name, char type, int width)
{
    for (mkbase::FieldSpec &f : tableOf(base, "ARCHIV").fields)
        if (f.name == name) {
            f.type = type;
            f.width = width;
        }
}

struct BlockCase
{
    const char *name;
    std::function<void(mkbase::BaseSource &)> change;
    std::vector<QString> errors; // the error messages, in order
};

std::ostream &operator<<(std::ostream &os, const BlockCase &c)
{
    return os << c.name;
}

class PreCheckBlocks : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(PreCheckBlocks, WithItsTextsAndNothingChanged)
{
    const VariantBase variant(GetParam().change);
    ClosingSession s(variant.path());
    const auto before = dumpBase(s.path());
    {
        auto c = s.closing();
        EXPECT_FALSE(c->PrepareEndOfMonth());
        EXPECT_EQ(c->stage(), MonthClosing::Stage::Blocked);
        EXPECT_EQ(s.errors(), GetParam().errors);
    }
    EXPECT_FALSE(fs::exists(s.file("WORK/End0.dbf")));
    s.station.close();
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), before));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreCheckBlocks,
    ::testing::Values(
        BlockCase{"NoClosingAlgorithm",
                  [](mkbase::BaseSource &b) {
                      for (mkbase::RowSpec &r : tableOf(b, "MASSOT").rows)
                          for (auto &[name, v] : r.values)
                              if (name == "ID_SYSTEM" && v == "ЗАВЕРШИТЬМЕСЯЦ")
                                  v = "";
                  },
                  {QStringLiteral("Не нахожу процедуру завершения месяца!!!"),
                   kCannot + QStringLiteral("Не нахожу алгоритм завершения месяца!!!\nДля "
                                            "решения данной проблеммы необходимо\nобратиться "
                                            "к разработчикам")}},
        BlockCase{"CompileError",
                  [](mkbase::BaseSource &b) { setClosingAlgorithm(b, kBrokenAlgorithm); },
                  {QStringLiteral("Алгоритм \"Завершение месяца\".\nОшибка этапа компиляции!!!\n") +
                   compilerMessage() +
                   QStringLiteral("\nДля решения проблемы\nОбратитесь к разработчикам.")}},
        BlockCase{"ArchivedFieldMissing",
                  [](mkbase::BaseSource &b) {
                      auto &fields = tableOf(b, "ARCHIV").fields;
                      std::erase_if(fields,
                                    [](const mkbase::FieldSpec &f) { return f.name == "PREM"; });
                  },
                  {kCannot + QStringLiteral("Поле \"PREM\" Поле отсутствует\nв архиве")}},
        BlockCase{"ArchivedFieldNarrower",
                  [](mkbase::BaseSource &b) { changeArchivField(b, "OKLAD", 'N', 10); },
                  {kCannot + QStringLiteral("Поле \"OKLAD\" Не совпадает длина поля\nв архиве")}},
        BlockCase{"ArchivedFieldOfAnotherType",
                  [](mkbase::BaseSource &b) { changeArchivField(b, "DEN", 'C', 3); },
                  {kCannot + QStringLiteral("Поле \"DEN\" Не совпадает тип поля\nв архиве")}},
        // A field flagged to be cleared that the employees lack would stop stage 3 at its first
        // employee, after the archive was written.
        BlockCase{"ClearedFieldNotAnEmployeeField",
                  [](mkbase::BaseSource &b) {
                      langbase::addRows(b, "DBF", "STRUC",
                                        {{{"FILE_COD", "SR"},
                                          {"FIELD_COD", "999"},
                                          {"FIELD_NAME", "NOSUCH"},
                                          {"FIELD_TYPE", "N"},
                                          {"FIELD_LEN", "3"},
                                          {"CLEAR", "T"}}});
                  },
                  {kCannot + QStringLiteral("Поле \"NOSUCH\" Поле отсутствует\nв справочнике "
                                            "сотрудников")}},
        // Rows 3 and 4 are the employees 1 and 2 (the group is row 1); groups share TN 0.
        BlockCase{"RepeatedPersonnelNumbers",
                  [](mkbase::BaseSource &b) {
                      langbase::addRows(b, "DBF", "SPRRAB",
                                        {{{"TN", "1"}, {"FAM", "Антонов"}, {"YES_RAS", "T"}},
                                         {{"TN", "1"}, {"FAM", "Алексеев"}},
                                         {{"TN", "0"}, {"IS_FOLDER", "1"}, {"COD", "2"}},
                                         {{"TN", "2"}, {"FAM", "Борисов"}}});
                  },
                  {kCannot + QStringLiteral("Табельный номер 1 повторяется в справочнике "
                                            "сотрудников (записи 3, 5 и 6)\nТабельный номер 2 "
                                            "повторяется в справочнике сотрудников (записи 4 и "
                                            "8)")}}));

// Another workstation holding the base, for as long as it lives.
class OtherWorkstation
{
public:
    explicit OtherWorkstation(const fs::path &base)
        : holder_(testproc::startChild(basefiles::kTool, {"hold", base.string(), "shared"}))
    {
        char line[256] = {};
        EXPECT_TRUE(std::fgets(line, sizeof line, holder_.fromChild));
        EXPECT_EQ(std::string(line), "ok\n");
    }
    ~OtherWorkstation() { basefiles::finish(holder_); }

private:
    testproc::ChildPipes holder_;
};

const QString kBusy = QStringLiteral("Завершение месяца возможно только в монопольном режиме.\n"
                                     "Убедитесь, что больше никто не работает с программой\nи еще "
                                     "раз попробуйте выполнить функцию завершения месяца.");

// A busy base is no reason to hide the others: every block is named, in one message.
TEST_P(PreCheckBlocks, InABusyBaseTooInOneMessage)
{
    const VariantBase variant(GetParam().change);
    ClosingSession s(variant.path());
    const auto before = dumpBase(s.path());
    std::vector<QString> expected = GetParam().errors;
    QString &last = expected.back();
    last = kCannot + kBusy + "\n\n" + (last.startsWith(kCannot) ? last.mid(kCannot.size()) : last);
    {
        OtherWorkstation other(s.path());
        auto c = s.closing();
        EXPECT_FALSE(c->PrepareEndOfMonth());
        EXPECT_EQ(c->stage(), MonthClosing::Stage::Blocked);
        EXPECT_EQ(s.errors(), expected);
    }
    EXPECT_FALSE(fs::exists(s.file("WORK/End0.dbf")));
    s.station.close();
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), before));
}

TEST(PreCheck, TheCompilerMessageIsPartOfTheText)
{
    EXPECT_FALSE(compilerMessage().isEmpty());
}

TEST(PreCheck, AnotherWorkstationInTheBaseBlocksIt)
{
    ClosingSession s;
    const auto before = dumpBase(s.path());
    {
        OtherWorkstation other(s.path());
        auto c = s.closing();
        EXPECT_FALSE(c->PrepareEndOfMonth());
        EXPECT_EQ(s.errors(), std::vector<QString>{kCannot + kBusy});
        EXPECT_EQ(c->stage(), MonthClosing::Stage::Blocked);
    }
    EXPECT_FALSE(fs::exists(s.file("WORK/End0.dbf")));
    s.station.close();
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), before));
}

TEST(PreCheck, AnUnfinishedClosingBlocksUntilTheNextStart)
{
    ClosingSession s;
    const payroll::ClosingJournalArgs args{QStringLiteral("202503"), QStringLiteral("202504"),
                                           QStringLiteral("ARC\\202503.zip"),
                                           QStringLiteral("WORK\\End9.dbf")};
    ASSERT_EQ(payroll::ClosingJournal(s.qpath(), args).Pass(QStringLiteral("archived")), "");
    auto c = s.closing();
    EXPECT_FALSE(c->PrepareEndOfMonth());
    ASSERT_EQ(s.errors().size(), 1u);
    EXPECT_TRUE(s.errors()[0].startsWith(kCannot + "Предыдущее завершение месяца не было "
                                                   "закончено."));
}

TEST(PreCheck, MakesTheNewMonthsTableWithTheLayoutAndTagsOfZarvx)
{
    ClosingSession s;
    s.dm().TempFileNumber = 3;
    auto c = s.closing();
    ASSERT_TRUE(c->PrepareEndOfMonth()) << s.lastMessage();
    EXPECT_EQ(c->NextMonthTable(), QStringLiteral("WORK\\End3.dbf"));
    ASSERT_TRUE(s.dm().TableWork.isOpen());
    const xbase::Table &t = *s.dm().TableWork.get();
    EXPECT_TRUE(t.exclusive());
    std::vector<std::string> layout;
    for (const xbase::FieldInfo &f : t.fields())
        layout.push_back(f.name + " " + f.type + std::to_string(f.length) + "." +
                         std::to_string(f.decimals));
    EXPECT_EQ(layout, (std::vector<std::string>{
                          "NP N5.0", "NC N3.0", "VOP N3.0", "TN N6.0", "FIO C50.0", "ZT C8.0",
                          "DEN N3.0", "CHAS N6.2", "SM N15.2", "IDDOC C20.0", "NUMDOC C10.0",
                          "DATDOC D8.0", "DATTIME C19.0", "LABEL C20.0", "AUTHOR C20.0"}));
    EXPECT_EQ(t.tagNames(),
              (std::vector<std::string>{"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5", "ZAR_6"}));
    // The fields to archive and to clear, as the base's dictionary flags them.
    std::vector<QString> cleared;
    for (const payroll::DictionaryField &f : c->Fields().cleared)
        cleared.push_back(f.name);
    EXPECT_EQ(cleared, (std::vector<QString>{QStringLiteral("DEN"), QStringLiteral("CHAS")}));
    std::vector<QString> archived;
    for (const payroll::DictionaryField &f : c->Fields().archived)
        archived.push_back(f.name);
    EXPECT_THAT(archived, ::testing::IsSupersetOf({QStringLiteral("FAM"), QStringLiteral("OKLAD"),
                                                   QStringLiteral("CHILDS")}));
    EXPECT_THAT(archived, ::testing::Not(::testing::Contains(QStringLiteral("TN"))));
    EXPECT_TRUE(fs::exists(s.file("WORK/End3.dbf")));
    c.reset();
    // A closing that goes before its stages removes its table again.
    EXPECT_FALSE(fs::exists(s.file("WORK/End3.dbf")));
}

} // namespace
} // namespace closingtest
