// The calculator on the demonstration base gives what the developer's tool gives for the same
// formula: both sum and count for the pay month (December 2025), whatever period was left.
#include "app/extras/formula_calculator.h"

#include "base_source.h"
#include "base_writer.h"
#include "demo_source.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "data/record_services.h"
#include "lang/tables/base_work_areas.h"
#include "lang/tables/work_areas.h"
#include "xbase/table.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The formula's result as algrun prints it for employee 1001 of the base.
QString algrun(const QString &base, const QString &formula)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formula.alg"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(formula.toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral(MARDIAN_BINARY_DIR "/bin/algrun"),
            {path, QStringLiteral("--base"), base, QStringLiteral("--tn"), QStringLiteral("1001")});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << formula.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(FormulaCalculatorDemo, AnswersAsAlgrunForThePayMonth)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo"));
    mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
    mkbase::writeBase(source, base.toStdString());

    // The formulas, and what the hand-worked December of the base says where it says it.
    const struct
    {
        const char *formula;
        const char *december; // nullptr: only compared with algrun
    } cases[] = {
        {"СУММАНАЧ()", nullptr},
        {"СУММАВОП(310)", nullptr},
        {"РАБДНИ(1)", "22"},
        {"РАБЧАСЫ(1)", "176"},
    };
    QString pane;
    std::vector<QString> expected;
    for (const auto &c : cases) {
        const QString formula = QString::fromUtf8(c.formula);
        pane += formula + QLatin1Char('\n');
        expected.push_back(algrun(base, formula));
        if (c.december)
            EXPECT_EQ(expected.back(), QString::fromUtf8(c.december)) << c.formula;
    }
    EXPECT_NE(expected[0], QStringLiteral("2 310 000")) << "not the archive of the year";

    // The program's calculator over the same base, on the same employee, after a run that left
    // the period on January to November.
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm(env, messenger, base);
    dm.SetBaseFolder(base);
    common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
    ASSERT_TRUE(dm.OpenAll());
    ASSERT_TRUE(lang::OpenWorkAreaTables(dm));
    lang::BaseWorkAreas areas(dm);
    lang::SetDefaultWorkAreas(&areas);
    ASSERT_TRUE(dm.TableSR->seek("  1001"));
    data::SetDate(dm, QStringLiteral("202501"), QStringLiteral("202511"));

    app::FormulaCalculator calc(app::CalculatorHostFor(dm));
    const app::CalcEvaluation e = calc.Evaluate(pane);
    ASSERT_EQ(e.outcome, app::CalcEvaluation::Outcome::Done) << e.compileError.toStdString();
    ASSERT_EQ(e.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(e.lines[i].text, expected[i]) << cases[i].formula;
    EXPECT_EQ(dm.PeriodFrom, QStringLiteral("202512"));

    lang::SetDefaultWorkAreas(nullptr);
    common::SetPayMonthProvider({});
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace
