// The workbook filler killed (SIGKILL) while it fills a copy again: at each named step the copy
// is still the previous one, whole, and the next fill goes through.
#include "platform/xlsx_filler.h"

#include "../common/qstring_printer.h"
#include "../xbase/child_process.h"
#include "xlsx_fixtures.h"

#include <QTemporaryDir>

#include <csignal>

namespace {

const QString kSheet = QStringLiteral("xl/worksheets/sheet1.xml");

// Runs the tool; its wait status.
int runTool(const std::vector<std::string> &args)
{
    testproc::ChildPipes child =
        testproc::startChild(MARDIAN_BINARY_DIR "/bin/xlsx_fill_tool", args);
    if (child.toChild)
        std::fclose(child.toChild);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    if (child.fromChild)
        std::fclose(child.fromChild);
    return status;
}

TEST(XlsxKill, ACopyFilledAgainIsTheOldOneWholeAtEveryStep)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Sablon/Svod.xlsx"));
    const QString target = dir.filePath(QStringLiteral("doc/Svod_202501_202501.xlsx"));
    xlsxtest::makeWorkbook(source, [](lxw_workbook *wb) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Свод");
        worksheet_write_string(ws, 1, 0, "шаблон", nullptr);
    });
    QDir().mkpath(QFileInfo(target).path());
    for (const char *step : {"filled", "written"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(
            platform::FillWorkbook(source, target, {{1, QStringLiteral("A1"), QStringLiteral("1")}})
                .ok());
        const std::string t = target.toStdString();
        const int killed = runTool({t, t, "2", "--kill-at", step});
        ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << killed;
        platform::WorkbookFiller whole;
        EXPECT_TRUE(whole.open(target)) << whole.damage().toStdString();
        EXPECT_EQ(xlsxtest::cellAt(target, kSheet, "A1").value, "1");
        EXPECT_EQ(xlsxtest::cellAt(target, kSheet, "A2").type, "s") << "the template's text stays";
        // The next run fills the copy, whatever the killed one left beside it.
        const int done = runTool({t, t, "2"});
        ASSERT_TRUE(WIFEXITED(done) && WEXITSTATUS(done) == 0) << done;
        EXPECT_EQ(xlsxtest::cellAt(target, kSheet, "A1").value, "2");
    }
}

} // namespace
