// The main calculation a report runs before its own walk, beside another workstation: it works
// in batches of employees as the month's calculation does (an edit of the staff list tried while
// a batch lives waits and is refused with the lock's message; one tried while the window is held
// up goes through and is kept), a stop or a program error in the middle leaves every employee
// marked calculated with his rows on disk and the others as they were, a mark held elsewhere is
// told and the walk goes on, and every employee starts from the program's first values.
#include "run_fixture.h"

#include "reports/definitions/report_kinds.h"

#include "lang/run_state.h"
#include "xbase/error.h"

#include <QCoreApplication>
#include <QThread>

#include <map>

namespace runtest {
namespace {

const std::vector<Col> kNumber = {{"Name=\"Таб\", Type=\"N\", Len=6", "SR.TN"}};

QString errorText(const ScriptedRunHost &host)
{
    const auto errors = host.messages.texts(common::MessageKind::Error);
    return errors.empty() ? QString() : errors.back();
}

// What another workstation finds of an employee: his mark, and the types of his rows of the
// main calculation, read in the file's order and again through the index (they must agree).
struct Found
{
    bool calculated = false;
    std::vector<int> types;
    std::vector<int> typesByIndex;
    bool operator==(const Found &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Found &f)
{
    out << (f.calculated ? "calculated" : "to calculate") << " [";
    for (int t : f.types)
        out << t << ' ';
    out << "] by index [";
    for (int t : f.typesByIndex)
        out << t << ' ';
    return out << ']';
}

class WalkTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        otherEnv.settings().lockWaitMs = 200;
        xbase::OpenOptions o;
        o.path = file("DBF/SPRRAB").string(); // with its index, as the windows open it
        other = otherEnv.open(o);
        // Every employee takes part and is to be calculated.
        xbase::Table &sr = *dm.TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip()) {
            sr.edit();
            sr.setLogical(sr.fieldIndex("YES_RAS"), true);
            sr.setLogical(sr.fieldIndex("NO_RAS"), false);
            sr.post();
        }
    }

    void compile(const char *program)
    {
        calc = std::make_unique<lang::MainCalculation>(dm);
        ASSERT_TRUE(calc->CompileText(QString::fromUtf8(program)));
    }

    RunOutcome runReport()
    {
        const int recNo = define("SR", kNumber, [](ReportDefinition &d) { d.NORAS = false; });
        return run(recNo);
    }

    // The personnel number whose calculation comes next while the walk lets events through;
    // 0 outside the walk of the main calculation.
    int walking() const
    {
        static const QString prefix =
            QStringLiteral("Выполняется основной расчет зарплаты...ТабНом=");
        if (host.statuses.isEmpty() || !host.statuses.back().startsWith(prefix))
            return 0;
        return host.statuses.back().mid(prefix.size()).toInt();
    }

    // Goes to the employee on the other workstation's staff list.
    void otherOn(int tn)
    {
        for (other->goTop(); !other->eof(); other->skip())
            if (other->number(other->fieldIndex("TN")) == tn)
                return;
        ADD_FAILURE() << "no employee " << tn;
    }
    QString otherName(int tn)
    {
        otherOn(tn);
        return QString::fromStdString(other->text(other->fieldIndex("FAM"))).trimmed();
    }

    // Another workstation renames the employee; throws the lock's error when refused.
    void renameElsewhere(int tn, const std::string &name)
    {
        otherOn(tn);
        other->edit();
        try {
            other->setText(other->fieldIndex("FAM"), name);
            other->post();
        } catch (...) {
            other->cancel();
            throw;
        }
    }

    std::map<int, Found> found()
    {
        xbase::Environment reader;
        std::map<int, Found> out;
        xbase::OpenOptions o;
        o.readOnly = true;
        o.path = file("DBF/SPRRAB.dbf").string();
        o.openIndex = false;
        auto sr = reader.open(o);
        for (sr->goTop(); !sr->eof(); sr->skip())
            out[int(sr->number(sr->fieldIndex("TN")))].calculated =
                sr->logical(sr->fieldIndex("NO_RAS"));
        o.path = file("DBF/ZARVX.dbf").string();
        auto rows = reader.open(o);
        for (rows->goTop(); !rows->eof(); rows->skip())
            if (rows->number(rows->fieldIndex("NP")) == 99999)
                out[int(rows->number(rows->fieldIndex("TN")))].types.push_back(
                    int(rows->number(rows->fieldIndex("VOP"))));
        o.path = file("DBF/ZARVX").string();
        o.openIndex = true;
        auto byIndex = reader.open(o);
        byIndex->setOrder("ZAR_1");
        for (byIndex->goTop(); !byIndex->eof(); byIndex->skip())
            if (byIndex->number(byIndex->fieldIndex("NP")) == 99999)
                out[int(byIndex->number(byIndex->fieldIndex("TN")))].typesByIndex.push_back(
                    int(byIndex->number(byIndex->fieldIndex("VOP"))));
        for (auto &[tn, f] : out) {
            std::sort(f.types.begin(), f.types.end());
            std::sort(f.typesByIndex.begin(), f.typesByIndex.end());
        }
        return out;
    }

    xbase::Environment otherEnv;
    std::unique_ptr<xbase::Table> other; // another workstation's staff list, open before the run
};

const Found kCalculated{true, {10}, {10}};
const Found kUntouched{false, {110}, {110}};
const Found kDeletedOnly{false, {}, {}};

// Another workstation renames the fourth employee while the walk lets events through before
// his calculation. With the window answering at once the batch of the first three holds the
// staff list: the edit waits and is refused with the lock's message. When the window is held
// up (a dialog, a question) past the batch's time, the batch is let go: the edit goes through,
// and it stays beside the mark the calculation gives him later.
class HeldUpTest : public WalkTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HeldUpTest, AnotherStationWaitsForTheBatchButNotForAWindowHeldUp)
{
    const bool heldUp = GetParam();
    compile("ФОРМИРОВАТЬ(1, 10)");
    std::string refusal;
    bool renamed = false;
    host.onEvents = [&] {
        if (walking() != 4 || renamed || !refusal.empty())
            return;
        if (heldUp) {
            QThread::msleep(150);
            QCoreApplication::processEvents();
        }
        try {
            renameElsewhere(4, "Правка другой станции");
            renamed = true;
        } catch (const xbase::Error &e) {
            refusal = e.what();
        }
    };
    ASSERT_EQ(runReport(), RunOutcome::Done) << errorText(host).toStdString();
    EXPECT_EQ(renamed, heldUp) << refusal;
    if (!heldUp)
        EXPECT_NE(refusal.find("занята другим пользователем"), std::string::npos) << refusal;
    for (const auto &[tn, f] : found())
        EXPECT_EQ(f, kCalculated) << "TN " << tn;
    EXPECT_EQ(otherName(4),
              heldUp ? QStringLiteral("Правка другой станции") : QStringLiteral("Борисов"));
}

INSTANTIATE_TEST_SUITE_P(Window, HeldUpTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "HeldUp" : "Answering"; });

// The walk ends at the third employee: stopped by the user inside his program, or by an error
// of the program. The two before are calculated and marked, with their rows on disk and in the
// index; the third has lost his earlier rows and stays to be calculated; the rest are as they
// were.
struct WalkEnd
{
    const char *name;
    const char *program;
    RunOutcome outcome;
};

void PrintTo(const WalkEnd &c, std::ostream *out)
{
    *out << c.name;
}

class WalkEndTest : public WalkTest, public ::testing::WithParamInterface<WalkEnd>
{
};

TEST_P(WalkEndTest, AWalkEndedInTheMiddleLeavesEveryMarkWithItsRows)
{
    const WalkEnd &c = GetParam();
    compile(c.program);
    // Asked at the fifth poll of the third employee's program, the user goes on; another
    // workstation's edit then goes through (the batch was let go for the question); asked again
    // he stops.
    host.messages.scriptAnswer(common::DialogResult::No);
    host.messages.scriptAnswer(common::DialogResult::Yes);
    int polls = 0;
    bool heldAfterQuestion = true;
    host.onEvents = [&] {
        if (walking() != 3)
            return;
        if (++polls == 5 || polls == 7)
            runner->RequestStop();
        else if (polls == 6) {
            try {
                renameElsewhere(5, "Жуков");
                heldAfterQuestion = false;
            } catch (const xbase::Error &) {
            }
        }
    };
    EXPECT_EQ(runReport(), c.outcome);
    if (c.outcome == RunOutcome::Failed) {
        const QString error = errorText(host);
        EXPECT_TRUE(error.startsWith("Ошибка этапа выполнения отчета\r")) << error.toStdString();
        EXPECT_TRUE(error.endsWith("\rТабельный = 3")) << error.toStdString();
    } else {
        EXPECT_FALSE(heldAfterQuestion);
    }
    const std::map<int, Found> f = found();
    EXPECT_EQ(f.at(1), kCalculated);
    EXPECT_EQ(f.at(2), kCalculated);
    EXPECT_EQ(f.at(3), kDeletedOnly);
    EXPECT_EQ(f.at(4), kUntouched);
    EXPECT_EQ(f.at(5), kUntouched);
    EXPECT_FALSE(data::RunLock::Busy());
}

INSTANTIATE_TEST_SUITE_P(
    End, WalkEndTest,
    ::testing::Values(
        WalkEnd{"Stop", "IF SR.TN = 3\r\n  DO WHILE .T.\r\n  ENDDO\r\nENDIF\r\nФОРМИРОВАТЬ(1, 10)",
                RunOutcome::Stopped},
        WalkEnd{"Error", "IF SR.TN = 3\r\n  X = SR.НЕТТАКОГО\r\nENDIF\r\nФОРМИРОВАТЬ(1, 10)",
                RunOutcome::Failed}),
    [](const auto &info) { return std::string(info.param.name); });

// Another workstation holds the third employee's row (his card open): his mark cannot be
// written. The lock's message is shown, the walk goes on, his rows are written and he stays to
// be calculated; the other workstation's edit is kept.
TEST_F(WalkTest, AMarkHeldElsewhereIsToldAndTheWalkGoesOn)
{
    compile("ФОРМИРОВАТЬ(1, 10)");
    env.settings().lockWaitMs = 300; // the calculation's wait for the held row
    otherOn(3);
    other->edit();
    other->setText(other->fieldIndex("FAM"), "Правка в карточке");
    ASSERT_EQ(runReport(), RunOutcome::Done) << errorText(host).toStdString();
    const auto errors = messenger.texts(common::MessageKind::Error); // the data module's
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("занята другим пользователем")) << errors[0].toStdString();
    other->post();
    const std::map<int, Found> f = found();
    for (int tn : {1, 2, 4, 5})
        EXPECT_EQ(f.at(tn), kCalculated) << tn;
    EXPECT_EQ(f.at(3), (Found{false, {10}, {10}}));
    EXPECT_EQ(otherName(3), QStringLiteral("Правка в карточке"));
}

// Whatever the employee before him left in a variable, each employee's program starts from the
// values the program had when compiled: the employee's pay never depends on who came before.
TEST_F(WalkTest, EveryEmployeeStartsFromTheProgramsFirstValues)
{
    compile("K = K + 1\r\nФОРМИРОВАТЬ(K, 10)");
    ASSERT_EQ(runReport(), RunOutcome::Done) << errorText(host).toStdString();
    xbase::Environment reader;
    xbase::OpenOptions o;
    o.readOnly = true;
    o.openIndex = false;
    o.path = file("DBF/ZARVX.dbf").string();
    auto z = reader.open(o);
    std::map<int, double> amounts;
    for (z->goTop(); !z->eof(); z->skip())
        if (z->number(z->fieldIndex("VOP")) == 10)
            amounts[int(z->number(z->fieldIndex("TN")))] = z->number(z->fieldIndex("SM"));
    EXPECT_EQ(amounts, (std::map<int, double>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
}

} // namespace
} // namespace runtest
