// The demonstration base's January statement: its lines pay out December's "К выплате" of the
// employees of base/demo/EXPECTED.md, so that after December is calculated and closed each of
// them starts January with the debt (299) and its pay-out (320) of one amount.
#include "../../lang/payroll/demo_expected.h"
#include "statements_fixture.h"

#include <QProcess>

namespace statementstest {
namespace {

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("payroll_statements_demo_", basefiles::writeDemoBase);
    return base.path();
}

TEST(StatementDemo, TheJanuaryStatementPaysOutDecember)
{
    const auto statements = rowsOf(demoBase(), "DBF/VED");
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_EQ(statements[0].at("MES"), "202601");
    EXPECT_EQ(statements[0].at("NP"), "1");
    EXPECT_EQ(statements[0].at("NAME"), "Банк № 1");

    const auto expected = demoexpected::expectedRows();
    const auto lines =
        rowsWhere(rowsOf(demoBase(), "DBF/ZARVED"), {{"MES", "202601"}, {"NP", "1"}});
    EXPECT_EQ(lines.size(), expected.size());
    double sum = 0, expectedSum = 0;
    for (const auto &[tn, e] : expected) {
        const auto mine = rowsWhere(lines, {{"TN", std::to_string(tn)}, {"VOP", "320"}});
        ASSERT_EQ(mine.size(), 1u) << tn;
        EXPECT_NEAR(std::stod(mine[0].at("SM")), e.toPay, 0.005) << tn;
        sum += std::stod(mine[0].at("SM"));
        expectedSum += e.toPay;
    }
    EXPECT_NEAR(sum, expectedSum, 0.005);
}

TEST(StatementDemo, ClosingDecemberLeavesJanuaryAtAZeroBalance)
{
    Session s(demoBase());
    s.station.close();
    for (const char *folder : {"WORK", "ARC"})
        fs::create_directories(s.path() / folder);
    const auto run = [&](const QStringList &args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(MARDIAN_BINARY_DIR "/bin/payroll_closing_tool"), args);
        EXPECT_TRUE(p.waitForFinished(300000));
        const QString out = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        return out;
    };
    run({QStringLiteral("calculate"), s.qpath()});
    const QString closed = run({QStringLiteral("close"), s.qpath(), QStringLiteral("--clock"),
                                QStringLiteral("2026-01-05T10:00:00")});
    ASSERT_TRUE(closed.endsWith(QStringLiteral("closed\n"))) << closed.toStdString();

    const auto january = rowsOf(s.path(), "DBF/ZARVX");
    for (const auto &[tn, e] : demoexpected::expectedRows()) {
        SCOPED_TRACE(tn);
        const std::string number = std::to_string(tn);
        const auto debt = rowsWhere(january, {{"TN", number}, {"VOP", "299"}});
        const auto paid = rowsWhere(january, {{"TN", number}, {"VOP", "320"}, {"NP", "1"}});
        ASSERT_EQ(debt.size(), 1u);
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(debt[0].at("SM"), paid[0].at("SM"));
        EXPECT_NEAR(std::stod(paid[0].at("SM")), e.toPay, 0.005);
    }
    EXPECT_EQ(rowsWhere(january, {{"TN", "1003"}, {"VOP", "320"}}).at(0).at("SM"), "18800.00");
}

} // namespace
} // namespace statementstest
