// The progress window as the index rebuild and the reports use it, its cancel reaching a long
// loop, and the main window's gauge lent to a window's status bar.
#include "data/index_tags.h"
#include "fake_window_host.h"
#include "gui/gauge_loan.h"
#include "gui/progress_window.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace gui;

TEST(ProgressWindowTest, ShowsTheTableAndFollowsTheGaugeAcrossTags)
{
    ProgressWindow window;
    window.begin(data::IndexProgressTexts(QStringLiteral("ZARVX")));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Восстановление ") + data::IndexTitle(QStringLiteral("ZARVX")));
    EXPECT_TRUE(window.textArea()->text().contains(QStringLiteral("ZARVX.DBF")));
    EXPECT_TRUE(window.textArea()->text().contains(QStringLiteral("Реиндексация файла...")));
    EXPECT_FALSE(window.cancelButton()->isVisible()) << "one table's rebuild is not stopped";
    window.setMaximum(600);
    window.setPosition(250);
    EXPECT_EQ(window.gauge()->maximum(), 600);
    EXPECT_EQ(window.gauge()->value(), 250);
    window.setPosition(900); // never past the end
    EXPECT_EQ(window.gauge()->value(), 600);
    window.end();
    EXPECT_FALSE(window.isVisible());
    // The next table starts from an empty gauge.
    window.begin(data::IndexProgressTexts(QStringLiteral("JUR3")));
    EXPECT_EQ(window.gauge()->value(), 0);
    window.end();
}

TEST(ProgressWindowTest, AReportsRunOpensAtPositionZeroAndClosesAtTheMaximum)
{
    struct Case
    {
        const char *caption, *text;
        common::ProgressTexts expected;
    } cases[] = {
        {"",
         "",
         {"Расчетная ведомость", "Расчетная ведомость", "Формируем отчет...", "Иванов И.И."}},
        {"Заполнение", "Сотрудники", {"Заполнение", "Заполнение", "Сотрудники...", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        const common::ProgressTexts texts =
            ProgressWindow::ReportTexts(c.caption, c.text, QStringLiteral("Расчетная ведомость"),
                                        QStringLiteral("Иванов И.И."));
        EXPECT_EQ(texts, c.expected);
        ProgressWindow window;
        window.Execute(10, 0, texts);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), c.expected.caption);
        EXPECT_EQ(window.gauge()->maximum(), 10);
        window.Execute(10, 4, texts);
        EXPECT_EQ(window.gauge()->value(), 4);
        EXPECT_TRUE(window.isVisible());
        window.Execute(10, 10, texts);
        EXPECT_FALSE(window.isVisible());
    }
}

// The user's stop reaches work that runs on the window's own thread: the loop only moves the
// gauge and reads the request.
TEST(ProgressWindowTest, CancelReachesALongLoop)
{
    enum class Way
    {
        Button,
        Escape,
        Close
    };
    for (Way way : {Way::Button, Way::Escape, Way::Close}) {
        SCOPED_TRACE(int(way));
        ProgressWindow window;
        window.begin(QStringLiteral("Перенос данных"), QStringLiteral("Сотрудники..."));
        window.allowCancel();
        EXPECT_TRUE(window.cancelButton()->isVisible());
        window.setMaximum(1000);
        QTimer::singleShot(150, &window, [&window, way] {
            if (way == Way::Button)
                QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
            else if (way == Way::Escape)
                QTest::keyClick(&window, Qt::Key_Escape);
            else
                window.close();
        });
        QElapsedTimer clock;
        clock.start();
        qint64 steps = 0;
        while (!window.cancelRequested() && clock.elapsed() < 20000)
            window.setPosition(int(++steps % 1000));
        EXPECT_TRUE(window.cancelRequested()) << "the loop ran " << steps << " steps unstopped";
        EXPECT_LT(clock.elapsed(), 20000);
        // The work decides to go on: the request is gone until the user asks again.
        window.clearCancel();
        EXPECT_FALSE(window.cancelRequested());
        window.end();
        EXPECT_FALSE(window.isVisible());
    }
}

TEST(ProgressWindowTest, WithoutAStopOfferedEscAndCloseChangeNothing)
{
    ProgressWindow window;
    window.begin(data::IndexProgressTexts(QStringLiteral("SPRRAB")));
    QTest::keyClick(&window, Qt::Key_Escape);
    window.close();
    EXPECT_FALSE(window.cancelRequested());
    EXPECT_TRUE(window.isVisible()) << "only the work closes the window";
    window.end();
}

TEST(GaugeLoanTest, TheGaugeShowsInTheWindowForTheRunAndGoesBack)
{
    FakeWindowHost host;
    QMainWindow window;
    QProgressBar *gauge = host.ProgressGauge();
    {
        GaugeLoan loan(host, *window.statusBar());
        loan.begin(QStringLiteral("Завершение месяца"), {});
        EXPECT_EQ(gauge->parentWidget(), window.statusBar());
        EXPECT_FALSE(gauge->isHidden());
        loan.setMaximum(40);
        loan.setPosition(10);
        EXPECT_EQ(gauge->value(), 10);
        loan.end();
        EXPECT_EQ(host.gaugeGivenBack, 1);
        EXPECT_TRUE(gauge->isHidden());
        // A second run, left unfinished: the loan's end gives the gauge back.
        loan.begin(QStringLiteral("Завершение месяца"), {});
        EXPECT_EQ(gauge->parentWidget(), window.statusBar());
    }
    EXPECT_EQ(host.gaugeGivenBack, 2);
    EXPECT_NE(gauge->parentWidget(), window.statusBar());
}

TEST(GaugeLoanTest, TheGaugeTakesThePlaceOfTheFirstPanelAndTheWindowKeepsItsWidth)
{
    FakeWindowHost host;
    QMainWindow window;
    QProgressBar *gauge = host.ProgressGauge();
    gauge->setFixedSize(300, 18);
    auto *first = new QLabel;
    first->setFixedWidth(300);
    window.statusBar()->addWidget(first);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("сообщение")), 1);
    window.resize(482, 300);
    window.show();
    const int width = window.width();
    {
        GaugeLoan loan(host, *window.statusBar(), first);
        loan.begin(QStringLiteral("Архивирование данных"), {});
        QApplication::processEvents();
        EXPECT_TRUE(first->isHidden());
        EXPECT_EQ(gauge->width(), 300);
        EXPECT_EQ(gauge->x(), first->x());
        EXPECT_EQ(window.width(), width);
    }
    EXPECT_FALSE(first->isHidden());
    EXPECT_EQ(gauge->minimumSize(), QSize(300, 18));
    EXPECT_EQ(gauge->maximumSize(), QSize(300, 18));
}

TEST(GaugeLoanTest, TimeEstimateFollowsTheGauge)
{
    QProgressBar gauge;
    gauge.setRange(0, 100);
    gauge.setValue(25);
    QLabel elapsed, remaining;
    ShowTimeEstimate(elapsed, remaining, QDateTime::currentDateTime().addSecs(-60), gauge);
    EXPECT_EQ(elapsed.text(), "00:01:00");
    EXPECT_EQ(remaining.text(), "00:03:00");
}
