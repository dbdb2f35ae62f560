// Another workstation while a month is closed: refused while the closing window is open, writing
// nothing, and in the new month once it has closed.
#include "../../data/base_files_fixture.h"
#include "closing_fixture.h"

#include "data/base_files/base_lock.h"

namespace closingtest {
namespace {

const std::string kTool = MARDIAN_BINARY_DIR "/bin/payroll_closing_tool";

std::string openElsewhere(const fs::path &base)
{
    const basefiles::ToolRun run = basefiles::finish(testproc::startChild(kTool, {"open", base}));
    return run.lines.empty() ? std::string() : run.lines.back();
}

TEST(SecondWorkstation, IsRefusedWhileTheClosingIsOpenAndFindsTheNewMonthAfter)
{
    ClosingSession s;
    const std::string refused = "refused " + data::BaseBusyText().toStdString();
    {
        auto c = s.closing();
        ASSERT_TRUE(c->PrepareEndOfMonth());
        const auto before = dumpBase(s.path());
        EXPECT_EQ(openElsewhere(s.path()), refused);
        EXPECT_TRUE(sameDumps(dumpBase(s.path()), before));

        ASSERT_TRUE(c->Continue());
        ASSERT_TRUE(c->Continue());
        ASSERT_EQ(c->stage(), payroll::MonthClosing::Stage::Closed) << s.lastMessage();
        // Closed, but the window is still open.
        EXPECT_EQ(openElsewhere(s.path()), refused);
    }
    EXPECT_EQ(openElsewhere(s.path()), "month 202504");
}

} // namespace
} // namespace closingtest
