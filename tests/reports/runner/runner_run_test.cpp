// The runner window as the run's host, offscreen on the small base of the engine tests: the four
// buttons wait while a run lasts, Esc and closing only ask the run to stop, and every way a run
// ends gives the window back.
#include "../engine/engine_fixture.h"
#include "fake_window_host.h"

#include "reports/definitions/definition_record.h"
#include "reports/report_services.h"
#include "reports/runner/runner_window.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace reports;

namespace {

class RunnerRunTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        std::filesystem::create_directories(file("TXT"));
        host.dm = &dm;
        host.folder = QString::fromStdString(folder.path().string());
        host.serviceSet.provide(ReportServiceHandlers(host));
    }
    void TearDown() override
    {
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
        EngineTest::TearDown();
    }

    // An algorithm over every employee running `code` for each.
    int algorithm(qint64 number, const QString &code)
    {
        ReportDefinition d;
        d.ID = QStringLiteral("RAS");
        d.ID_OT = QStringLiteral("SR");
        d.NO_OT = number;
        d.NAMEOT = QStringLiteral("Проба ") + QString::number(number);
        d.KEY_1 = 1;
        d.NORAS = true;
        d.FORMULA = code;
        return AppendDefinition(dm, d);
    }

    bool enabled(TFormReport &w, const char *name)
    {
        auto *b = w.findChild<QPushButton *>(QString::fromLatin1(name));
        return b && b->isEnabled();
    }

    gui::FakeWindowHost host;
};

const char *const kFour[] = {"BitBtn1", "BitBtnDoc", "SbCharOt", "SbLastOt"};

} // namespace

TEST_F(RunnerRunTest, EveryWayARunEndsGivesTheButtonsBack)
{
    struct Case
    {
        const char *name;
        const char *code;
        bool escape;                     // Esc pressed once the run lets events through
        common::DialogResult stopAnswer; // the answer to the stop question
        bool shown;                      // the result came up in a document window
        const char *told;                // part of a message the run gave, or nothing
    } cases[] = {
        {"finished", "X = 1", false, common::DialogResult::No, true, nullptr},
        {"stopped", "X = 1", true, common::DialogResult::Yes, false, "прервано"},
        {"stop refused", "X = 1", true, common::DialogResult::No, true, nullptr},
        {"failed", "X = SR.НЕТТАКОГО", false, common::DialogResult::No, false,
         "Ошибка этапа выполнения отчета"},
        {"failed by a conversion", "X = \"абв\" * 2", false, common::DialogResult::No, false,
         "преобразовать"},
    };
    qint64 number = 60;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int recNo = algorithm(++number, QString::fromUtf8(c.code));
        ASSERT_GT(recNo, 0);
        TFormReport *w = TFormReport::Open(host, recNo);
        ASSERT_TRUE(w);
        host.messages.messages.clear();
        messenger.messages.clear();
        if (c.escape)
            host.messages.scriptAnswer(c.stopAnswer);

        // What the window looks like while the run lets events through.
        bool seenRunning = false;
        std::vector<bool> duringRun;
        QTimer::singleShot(0, w, [&] {
            seenRunning = w->runActive();
            for (const char *b : kFour)
                duringRun.push_back(enabled(*w, b));
            if (c.escape)
                QTest::keyClick(w, Qt::Key_Escape);
        });
        const qsizetype before = host.childWindows().size();
        w->startRun();

        EXPECT_TRUE(seenRunning) << "the run let events through";
        for (bool on : duringRun)
            EXPECT_FALSE(on);
        EXPECT_FALSE(w->runActive());
        EXPECT_TRUE(enabled(*w, "BitBtn1"));
        EXPECT_TRUE(w->isVisible()) << "Esc during a run does not close the window";
        if (c.escape) {
            EXPECT_EQ(host.messages.scriptedAnswersLeft(), 0) << "the stop question was asked";
        }
        EXPECT_EQ(host.childWindows().size(), before + (c.shown ? 1 : 0));
        QStringList told;
        // The run speaks through the window; the data module's own messages go to its messenger.
        for (const auto *list : {&host.messages.messages, &messenger.messages})
            for (const common::MessageRequest &m : *list)
                told << m.text;
        if (c.told) {
            EXPECT_TRUE(told.join(u'|').contains(QString::fromUtf8(c.told)))
                << told.join(u'|').toStdString();
        }
        for (gui::ChildWindow *other : host.childWindows())
            if (other != w)
                delete other;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
