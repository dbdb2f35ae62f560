// Next personnel numbers and group codes, group counts, random codes and the workstation
// register, with two workstations registering at once.
#include "services_fixture.h"

#include "data/numbering.h"

#include <QDateTime>
#include <QProcess>

#include <algorithm>
#include <numeric>
#include <set>

namespace {

using namespace datatest;

class NumberingTest : public ServicesTest
{
protected:
    std::vector<int> idcompIds()
    {
        auto t = openShared("IDCOMP");
        std::vector<int> ids;
        for (t->goTop(); !t->eof(); t->skip())
            ids.push_back(int(t->number(t->fieldIndex("ID"))));
        return ids;
    }
};

TEST_F(NumberingTest, RetTnProposesTheNextNumber)
{
    EXPECT_EQ(data::RetTn(dm), "1") << "an empty directory";
    add("SPRRAB", {{"TN", "12"}});
    add("SPRRAB", {{"TN", "5"}});
    EXPECT_EQ(data::RetTn(dm), "13");
    // A deleted employee keeps his number: he may be recalled.
    const uint32_t row = add("SPRRAB", {{"TN", "40"}});
    {
        auto t = openShared("SPRRAB");
        t->goTo(row);
        t->remove();
    }
    EXPECT_EQ(data::RetTn(dm), "41");
    EXPECT_TRUE(errors().empty());
}

TEST_F(NumberingTest, RetTnPastTheLastNumberSaysSoInsteadOfZero)
{
    add("SPRRAB", {{"TN", "999999"}});
    EXPECT_EQ(data::RetTn(dm), "");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_TRUE(errors()[0].contains("999999"));

    open(dm.TableSR, "SPRRAB", "SR_1");
    EXPECT_EQ(data::AppendWithNextTn(dm, dm.TableSR), 0);
    EXPECT_EQ(dm.TableSR->recCount(), 1u) << "nothing appended";
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(NumberingTest, AppendWithNextTnSeesRowsTheListHides)
{
    add("SPRRAB", {{"TN", "5"}});
    add("SPRRAB", {{"TN", "12"}});
    open(dm.TableSR, "SPRRAB", "SR_2");
    dm.TableSR->setFilter("TN < 10");
    EXPECT_EQ(data::AppendWithNextTn(dm, dm.TableSR), 13);
    EXPECT_EQ(field(dm.TableSR, "TN"), "13") << "the target stands on the new row";
    EXPECT_EQ(dm.TableSR->state(), xbase::Table::State::Browse);
    EXPECT_EQ(dm.TableSR->order(), "SR_2");
    EXPECT_EQ(data::AppendWithNextTn(dm, dm.TableSR), 14);
}

TEST_F(NumberingTest, GroupCodesAndCounts)
{
    EXPECT_EQ(data::RetCod(dm, "SR"), 1);
    add("SPRRAB", {{"TN", "0"}, {"COD", "4"}, {"IS_FOLDER", "1"}});
    add("SPRRAB", {{"TN", "0"}, {"COD", "2"}, {"IS_FOLDER", "1"}, {"PARENT", "4"}});
    add("SPRRAB", {{"TN", "7"}, {"PARENT", "4"}});
    add("SPRRAB", {{"TN", "8"}, {"PARENT", "2"}});
    EXPECT_EQ(data::RetCod(dm, "SR"), 5);
    EXPECT_EQ(data::RetCod(dm, "TAB"), 5);
    EXPECT_EQ(data::RetCod(dm, "PSR"), 1);
    EXPECT_EQ(data::RetCod(dm, "ZAR"), 0);
    EXPECT_EQ(data::CountFolder(dm, "SR", 4), 2);
    EXPECT_EQ(data::CountFolder(dm, "SR", 2), 1);
    EXPECT_EQ(data::CountFolder(dm, "SR", 0), 1);
    // Counted before: a cursor of the test left open would lend the module its file unindexed.
    const int paymentTypes = int(openShared("SPRVOP")->countRows());
    EXPECT_EQ(data::CountFolder(dm, "VOP", 0), paymentTypes)
        << "every payment type of the base is at the root";

    open(dm.TableWork, "SPRRAB", "SR_1");
    EXPECT_EQ(data::AppendWithNextCod(dm, dm.TableWork), 5);
    EXPECT_EQ(data::RetCod(dm, "SR"), 6);
    EXPECT_TRUE(errors().empty()) << (errors().empty() ? "" : errors()[0].toStdString());
}

TEST(RetCodeString, LettersAndDigits)
{
    const QString a = data::RetCodeString(40);
    EXPECT_EQ(a.size(), 40);
    for (QChar ch : a)
        EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch.isDigit())
            << int(ch.unicode());
    EXPECT_NE(a, data::RetCodeString(40));
    EXPECT_EQ(data::RetCodeString(0), "");
}

// The code is read off the screen and typed back: none of the characters that look alike.
TEST(RetCodeString, NoCharactersThatLookAlike)
{
    const QString codes = data::RetCodeString(2000);
    for (const QChar ch : QStringLiteral("Il1Oo0"))
        EXPECT_FALSE(codes.contains(ch)) << QString(ch).toStdString();
}

TEST_F(NumberingTest, WorkstationsKeepTheirIds)
{
    EXPECT_EQ(data::IdComp(dm, "BUH1"), 1);
    EXPECT_EQ(dm.ComputerName, "BUH1");
    EXPECT_EQ(data::IdComp(dm, "KADRY"), 2);
    EXPECT_EQ(data::IdComp(dm, "BUH1"), 1);
    EXPECT_EQ(dm.ComputerName, "BUH1");
    EXPECT_EQ(field(dm.TableIdComp, "DATE"),
              QDate::currentDate().toString("dd.MM.yyyy").toStdString().c_str());
    // Names are cut to the width of COMPUTER, and the cut name is the workstation.
    const QString longName = QString(60, 'W');
    EXPECT_EQ(data::IdComp(dm, longName), 3);
    EXPECT_EQ(dm.ComputerName, QString(50, 'W'));
    EXPECT_EQ(data::IdComp(dm, QString(50, 'W') + "XYZ"), 3);
    EXPECT_EQ(data::HostComputerName(4), QSysInfo::machineHostName().left(4));
    EXPECT_EQ(idcompIds(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(errors().empty());
}

TEST_F(NumberingTest, TwoWorkstationsRegisteringAtOnceGetDifferentIds)
{
    // A base comes with its index files; the test's base gets IDCOMP's index here, before the
    // two workstations start.
    open(dm.TableIdComp, "IDCOMP", "COMP2");
    dm.CloseAllFiles();
    const QString station = MARDIAN_BINARY_DIR "/bin/data_services_station";
    const int each = 100;
    const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 700);
    QProcess a, b;
    a.start(station, {folder.qpath(), "ALPHA", QString::number(each), start});
    b.start(station, {folder.qpath(), "BETA", QString::number(each), start});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    std::set<int> given;
    for (QProcess *p : {&a, &b}) {
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        const QStringList lines =
            QString::fromLatin1(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), each);
        for (const QString &line : lines) {
            EXPECT_GT(line.toInt(), 0) << "a registration failed: " << errors.toStdString();
            EXPECT_TRUE(given.insert(line.toInt()).second) << "ID " << line.toInt() << " twice";
        }
    }
    std::vector<int> ids = idcompIds();
    std::sort(ids.begin(), ids.end());
    std::vector<int> expected(2 * each);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(ids, expected);
}

} // namespace
