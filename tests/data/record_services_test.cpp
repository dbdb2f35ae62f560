// Recalculation marks, the calculation period, main-calculation rows, guarded writes, reports by
// system identifier, field-name checks, the parameters row of a month, folders and the archived
// head count.
#include "services_fixture.h"

#include "data/index_tags.h"
#include "data/record_services.h"

#include <QDir>

namespace {

using namespace datatest;

class RecordServicesTest : public ServicesTest
{
protected:
    // Employees 1, 2 and 3, all calculated.
    void addCalculatedEmployees()
    {
        for (const char *tn : {"1", "2", "3"})
            add("SPRRAB", {{"TN", tn}, {"NO_RAS", "T"}});
    }

    bool noRas(int tn)
    {
        auto t = openShared("SPRRAB");
        for (t->goTop(); !t->eof(); t->skip())
            if (int(t->number(t->fieldIndex("TN"))) == tn)
                return t->logical(t->fieldIndex("NO_RAS"));
        ADD_FAILURE() << "no employee " << tn;
        return false;
    }

    // NP and DATTIME of the rows of ZARVX that are not deleted, in record order.
    std::vector<std::string> payRows()
    {
        auto t = openShared("ZARVX");
        std::vector<std::string> rows;
        for (t->goTop(); !t->eof(); t->skip())
            rows.push_back(QString::fromStdString(t->text(t->fieldIndex("TN")) + "/" +
                                                  t->text(t->fieldIndex("NP")) + "/" +
                                                  t->text(t->fieldIndex("DATTIME")))
                               .trimmed()
                               .toStdString());
        return rows;
    }
};

TEST_F(RecordServicesTest, CheckPerMarksTheCurrentRow)
{
    addCalculatedEmployees();
    standOnEmployee(2);
    EXPECT_TRUE(data::CheckPer(dm, dm.TableSR, false));
    EXPECT_FALSE(noRas(2));
    EXPECT_TRUE(noRas(1));
    // Inside the caller's own edit only the field is set; the caller posts.
    dm.TableSR->edit();
    EXPECT_TRUE(data::CheckPer(dm, dm.TableSR, true));
    EXPECT_EQ(dm.TableSR->state(), xbase::Table::State::Edit);
    dm.TableSR->post();
    EXPECT_TRUE(noRas(2));
}

TEST_F(RecordServicesTest, CheckPerAllMarksEveryEmployeeWhateverTheListShows)
{
    addCalculatedEmployees();
    standOnEmployee(2);
    // The employee list is filtered and scoped to employee 2: a walk on TableSR would have
    // marked that one alone.
    dm.TableSR->setFilter("TN = 2");
    dm.TableSR->setScope(std::string("     2"), std::string("     2"));
    EXPECT_TRUE(data::CheckPerAll(dm));
    for (int tn : {1, 2, 3})
        EXPECT_FALSE(noRas(tn)) << tn;
    EXPECT_EQ(field(dm.TableSR, "TN"), "2") << "TableSR stays on its row";
    EXPECT_FALSE(dm.TableSR->logical(dm.TableSR->fieldIndex("NO_RAS"))) << "and shows the new mark";
    EXPECT_EQ(dm.TableSR->filterText(), "TN = 2");
}

TEST_F(RecordServicesTest, CalculationPeriod)
{
    data::SetDate(dm, "200503", "200505");
    EXPECT_EQ(dm.PeriodFrom, "200503");
    EXPECT_EQ(dm.PeriodTo, "200505");
    EXPECT_EQ(dm.PeriodFromDate, QDate(2005, 3, 1));
    EXPECT_EQ(dm.PeriodToDate, QDate(2005, 5, 1));
    data::SetNowDate(dm);
    EXPECT_EQ(dm.PeriodFrom, "200503");
    EXPECT_EQ(dm.PeriodTo, "200503");
    EXPECT_EQ(dm.PeriodToDate, QDate(2005, 3, 1));
}

TEST(YesNumber, OnlyDoublesIntegersAndBytes)
{
    EXPECT_TRUE(data::YesNumber(QVariant(1.5)));
    EXPECT_TRUE(data::YesNumber(QVariant(int(7))));
    EXPECT_TRUE(data::YesNumber(QVariant::fromValue<uchar>(7)));
    EXPECT_FALSE(data::YesNumber(QVariant(QStringLiteral("7"))));
    EXPECT_FALSE(data::YesNumber(QVariant(QDate(2005, 1, 1))));
    EXPECT_FALSE(data::YesNumber(QVariant(true)));
    EXPECT_FALSE(data::YesNumber(QVariant::fromValue<short>(7)));
    EXPECT_FALSE(data::YesNumber(QVariant(1.5f)));
    EXPECT_FALSE(data::YesNumber(QVariant()));
}

TEST(StampText, AlwaysNineteenCharacters)
{
    const QString t = data::StampText(QDateTime(QDate(2005, 2, 1), QTime(9, 5, 3)));
    EXPECT_EQ(t, "01.02.2005 09:05:03");
    EXPECT_EQ(t.size(), 19);
}

TEST_F(RecordServicesTest, DeletePriorRasRemovesOnlyTheEmployeesMainCalculationRows)
{
    add("SPRRAB", {{"TN", "17"}});
    add("ZARVX", {{"TN", "17"}, {"VOP", "110"}, {"NP", "99999"}});
    add("ZARVX", {{"TN", "17"}, {"VOP", "302"}, {"NP", "99999"}});
    add("ZARVX", {{"TN", "17"}, {"VOP", "120"}, {"NP", "5"}});
    add("ZARVX", {{"TN", "17"}, {"VOP", "120"}, {"NP", "99998"}});
    add("ZARVX", {{"TN", "170"}, {"VOP", "110"}, {"NP", "99999"}});
    add("ZARVX", {{"TN", "18"}, {"VOP", "110"}, {"NP", "99999"}});
    standOnEmployee(17);
    // A list left a filter on TableZar that hides one of the rows.
    open(dm.TableZar, "ZARVX", "ZAR_4");
    dm.TableZar->setFilter("VOP <> 302");
    EXPECT_EQ(data::DeletePriorRas(dm), 2);
    EXPECT_EQ(payRows(),
              (std::vector<std::string>{"17/5/", "17/99998/", "170/99999/", "18/99999/"}));
    EXPECT_EQ(dm.TableZar->order(), "ZAR_4");
    EXPECT_EQ(dm.TableZar->filterText(), "VOP <> 302");

    dm.TableSR->goBottom();
    dm.TableSR->skip();
    ASSERT_TRUE(dm.TableSR->eof());
    EXPECT_EQ(data::DeletePriorRas(dm), 0) << "no current employee: nothing goes";
}

TEST_F(RecordServicesTest, DeleteRasKeepsTheRowsOfTheCurrentRun)
{
    const QDateTime stamp(QDate(2005, 2, 1), QTime(9, 5, 3));
    add("SPRRAB", {{"TN", "17"}});
    add("ZARVX",
        {{"TN", "17"}, {"VOP", "110"}, {"NP", "99999"}, {"DATTIME", "01.02.2005 09:05:03"}});
    add("ZARVX",
        {{"TN", "17"}, {"VOP", "111"}, {"NP", "99999"}, {"DATTIME", "01.02.2005 09:05:02"}});
    // The same moment written without leading zeros is not this run's text.
    add("ZARVX", {{"TN", "17"}, {"VOP", "120"}, {"NP", "99999"}, {"DATTIME", "1.2.2005 9:05:03"}});
    add("ZARVX", {{"TN", "17"}, {"VOP", "130"}, {"NP", "5"}, {"DATTIME", "31.01.2005 10:00:00"}});
    standOnEmployee(17);
    // The list of the pay month stands on ZARVX in another order.
    open(dm.TableZar, "ZARVX", "ZAR_4");
    EXPECT_EQ(data::DeleteRas(dm, stamp), 2);
    EXPECT_EQ(payRows(), (std::vector<std::string>{"17/99999/01.02.2005 09:05:03",
                                                   "17/5/31.01.2005 10:00:00"}));
}

TEST_F(RecordServicesTest, ReplaceFiWritesOrSaysWhyNot)
{
    add("SPRRAB", {{"TN", "1"}});
    standOnEmployee(1);
    EXPECT_TRUE(data::ReplaceFi(dm, dm.TableSR, "FAM", "SPRRAB", QStringLiteral("ИВАНОВ")));
    EXPECT_TRUE(data::ReplaceFi(dm, dm.TableSR, "OKLAD", "SPRRAB", 12345.5));
    EXPECT_TRUE(data::ReplaceFi(dm, dm.TableSR, "DATP", "SPRRAB", QDate(2005, 3, 14)));
    EXPECT_TRUE(data::ReplaceFi(dm, dm.TableSR, "YES_RAS", "SPRRAB", true));
    EXPECT_EQ(field(dm.TableSR, "FAM"), "ИВАНОВ");
    EXPECT_EQ(field(dm.TableSR, "OKLAD"), "12345.50");
    EXPECT_EQ(field(dm.TableSR, "DATP"), "14.03.2005");
    EXPECT_EQ(field(dm.TableSR, "YES_RAS"), "T");
    EXPECT_TRUE(errors().empty());

    // The system's "Внимание!" box, not an error callout.
    const QString refusal = "Не могу записать в Справочник!!!\nВероятно, у Вас нет права "
                            "доступа на запись к этому файлу.";
    EXPECT_FALSE(data::ReplaceFi(dm, dm.TableSR, "NOSUCH", "Справочник", 1));
    dm.CloseTable(dm.TableSR);
    auto readOnly = request("DBF\\", "SPRRAB", "SR_1");
    readOnly.readOnly = true;
    ASSERT_TRUE(dm.OpenApDBF(dm.TableSR, readOnly).ok());
    dm.TableSR->goTop();
    EXPECT_FALSE(data::ReplaceFi(dm, dm.TableSR, "FAM", "Справочник", QStringLiteral("ПЕТРОВ")));
    EXPECT_EQ(messenger.texts(common::MessageKind::Attention),
              (std::vector<QString>{refusal, refusal}));
    EXPECT_EQ(messenger.messages.size(), 2u);
    EXPECT_EQ(field(dm.TableSR, "FAM"), "ИВАНОВ");
    EXPECT_EQ(dm.TableSR->state(), xbase::Table::State::Browse);
}

TEST_F(RecordServicesTest, FindOtBySystemIdentifier)
{
    const int main = data::FindOt(dm, " основнойрасчетзарплаты ");
    ASSERT_GT(main, 0);
    EXPECT_EQ(field(dm.TableOt, "ID_SYSTEM"), "ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ");
    EXPECT_EQ(int(dm.TableOt->recno()), main);
    EXPECT_GT(data::FindOt(dm, "ЗАВЕРШИТЬМЕСЯЦ"), 0);
    EXPECT_GT(data::FindOt(dm, "штатсп"), 0);
    EXPECT_EQ(data::FindOt(dm, "НЕТТАКОГООТЧЕТА"), 0);
    EXPECT_EQ(data::FindOt(dm, "А\" or .T. or \""), 0) << "a quote is part of the identifier";
    EXPECT_TRUE(errors().empty());
}

TEST_F(RecordServicesTest, OkStrucChecksNewFieldNames)
{
    open(dm.TableSRC, "STRUC", "SRC_2");
    ASSERT_TRUE(dm.TableSRC->seek("SR        FAM"));
    const int famRecno = int(dm.TableSRC->recno());
    struct Case
    {
        const char *file;
        const char *name;
        int recno;
        int result;
    };
    const Case cases[] = {
        {"SR", "1AB", 0, 1},
        {"SR", "_AB", 0, 1},
        {"SR", "ФАМ", 0, 1},
        {"SR", "FAM", 0, 2},
        {"SR", "fam", 0, 2},
        {"SR", "FAM", famRecno, 0},
        {"SR", "FAM", famRecno + 1, 2},
        {"SR", "FAMILY", 0, 0},
        {"SR", "FA", 0, 0},
        {"ZAR", "FAM", 0, 0},
        {"SR", "NEW_1", 0, 0},
    };
    // Whatever the switches say, the check compares the whole name; it leaves them as they were.
    for (const bool switches : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.file) + " " + c.name + (switches ? " exact" : " soft"));
            dm.ExactSeek(switches);
            dm.SoftSeek(!switches);
            EXPECT_EQ(data::OkStruc(dm, c.file, QString::fromUtf8(c.name), c.recno), c.result);
            EXPECT_EQ(env.settings().exact, switches);
            EXPECT_EQ(env.settings().softSeek, !switches);
        }
}

class ParmTest : public RecordServicesTest
{
protected:
    std::vector<std::string> months()
    {
        auto t = openShared("PARM");
        t->setOrder("PARM1");
        std::vector<std::string> out;
        for (t->goTop(); !t->eof(); t->skip())
            out.push_back((QString::fromStdString(t->text(t->fieldIndex("DTTAR"))) + " " +
                           QString::fromStdString(t->text(t->fieldIndex("SHORT_NAME"))).left(3))
                              .trimmed()
                              .toStdString());
        return out;
    }
};

TEST_F(ParmTest, CheckParmAddsACopyOfTheLatestMonthOnlyWhenMissing)
{
    // The base has January 2025 only.
    EXPECT_TRUE(data::CheckParm(dm, "202501"));
    EXPECT_EQ(months(), (std::vector<std::string>{"01.01.2025 ООО"}));
    EXPECT_TRUE(data::CheckParm(dm, "202503"));
    EXPECT_EQ(field(dm.TableParm, "DTTAR"), "01.03.2025") << "PARM stands on the month";
    EXPECT_EQ(field(dm.TableParm, "MROT"), "22440.00");
    EXPECT_TRUE(data::CheckParm(dm, "202503"));
    EXPECT_EQ(months(), (std::vector<std::string>{"01.01.2025 ООО", "01.03.2025 ООО"}));
}

TEST_F(ParmTest, CheckParmOnAnEmptyParmAddsABlankRowForTheMonth)
{
    {
        auto t = openShared("PARM");
        t->goTop();
        t->remove();
    }
    EXPECT_TRUE(data::CheckParm(dm, "200503"));
    EXPECT_EQ(months(), (std::vector<std::string>{"01.03.2005"}));
    EXPECT_TRUE(errors().empty());
}

TEST_F(ParmTest, CheckParmCopiesMemoTextsNotBlockReferences)
{
    // A PARM with a memo field.
    const std::vector<data::StrucDbf> fields = {
        {"DTTAR", "D", 8, 0, {}}, {"SHORT_NAME", "C", 30, 0, {}}, {"NOTE", "M", 10, 0, {}}};
    fs::remove(file("DBF/PARM.dbf"));
    fs::remove(file("DBF/PARM.cdx"));
    data::TableObject creator("creator");
    ASSERT_TRUE(dm.CreateDBF("DBF\\PARM.dbf", creator, fields));
    makeIndex("DBF/PARM.dbf", {{"PARM1", "dtos(DTTAR)"}});
    add("PARM", {{"DTTAR", "01.01.2005"}, {"SHORT_NAME", "Январь"}, {"NOTE", "примечание января"}});

    ASSERT_TRUE(data::CheckParm(dm, "200502"));
    xbase::Table &t = *dm.TableParm.get();
    const int note = t.fieldIndex("NOTE");
    EXPECT_EQ(t.memoText(note), "примечание января");
    t.edit();
    t.setText(note, "примечание февраля");
    t.post();
    ASSERT_TRUE(t.seek("200501"));
    EXPECT_EQ(t.memoText(note), "примечание января") << "January keeps its own text";
}

TEST_F(ParmTest, SetDateOtStandsOnTheMonthOrThePayMonth)
{
    // The pay month (March 2005) has no row yet: it gets one first.
    EXPECT_TRUE(data::SetDateOt(dm, "200504"));
    EXPECT_EQ(field(dm.TableParm, "DTTAR"), "01.03.2005");
    EXPECT_TRUE(data::SetDateOt(dm, "202501"));
    EXPECT_EQ(field(dm.TableParm, "DTTAR"), "01.01.2025");
    EXPECT_EQ(months().size(), 2u);
}

TEST_F(RecordServicesTest, Folders)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(data::SetCurrentFolder(dm));
    EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(folder.qpath()).canonicalPath());
    EXPECT_EQ(data::GetFullPath(), QDir::currentPath() + "/");
    EXPECT_EQ(data::GetFullPathPgm(dm), folder.qpath() + "/");
    QDir::setCurrent(before);
}

TEST_F(RecordServicesTest, PeopleCountOfAMonthFromTheArchive)
{
    // An archive and a directory that keep a head count KOL.
    const std::vector<data::StrucDbf> arc = {
        {"TN", "N", 6, 0, {}}, {"MES", "C", 6, 0, {}}, {"KOL", "N", 3, 0, {}}};
    const std::vector<data::StrucDbf> sr = {
        {"TN", "N", 6, 0, {}},   {"KOL", "N", 3, 0, {}},     {"FAM", "C", 30, 0, {}},
        {"COD", "N", 10, 0, {}}, {"PARENT", "N", 10, 0, {}}, {"IS_FOLDER", "N", 1, 0, {}}};
    for (const char *name : {"ARCHIV", "SPRRAB"}) {
        fs::remove(file(std::string("DBF/") + name + ".dbf"));
        fs::remove(file(std::string("DBF/") + name + ".cdx"));
    }
    data::TableObject creator("creator");
    ASSERT_TRUE(dm.CreateDBF("DBF\\ARCHIV.dbf", creator, arc));
    ASSERT_TRUE(dm.CreateDBF("DBF\\SPRRAB.dbf", creator, sr));
    makeIndex("DBF/ARCHIV.dbf", {{"ARC_1", "str(TN,6)+MES"}, {"ARC_2", "MES+str(TN,6)"}});
    std::vector<std::pair<std::string, std::string>> srTags; // every tag the opener expects
    for (const data::TagDef &d : data::FindTableTags("SPRRAB")->tags)
        srTags.emplace_back(d.name, d.expression);
    makeIndex("DBF/SPRRAB.dbf", srTags);
    add("ARCHIV", {{"TN", "17"}, {"MES", "200501"}, {"KOL", "3"}});
    add("ARCHIV", {{"TN", "17"}, {"MES", "200502"}, {"KOL", "4"}});
    add("SPRRAB", {{"TN", "17"}, {"KOL", "9"}});
    standOnEmployee(17);
    EXPECT_EQ(data::kPeopleDate(dm, 17, QDate(2005, 2, 14)), 4);
    EXPECT_EQ(data::kPeopleDate(dm, 17, QDate(2005, 1, 31)), 3);
    EXPECT_EQ(field(dm.TableARC, "MES"), "200501") << "ARCHIV stands on the month's row";
    EXPECT_EQ(data::kPeopleDate(dm, 17, QDate(2005, 3, 1)), 9) << "not archived: the directory";
    EXPECT_TRUE(errors().empty());
}

} // namespace
