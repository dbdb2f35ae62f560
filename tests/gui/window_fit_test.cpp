// Windows centred on the screen, grown until their content shows whole, kept on the screen.
#include "gui/window_fit.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QString lines(int count)
{
    QString html;
    for (int i = 1; i <= count; ++i)
        html +=
            QStringLiteral("<p>Строка %1 текста, который окно должно показать целиком</p>").arg(i);
    return html;
}

QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(WindowFit, GrowFormToFitGrowsUntilNoScrollBarShowsButNotPastTheScreen)
{
    for (const int count : {8, 400}) {
        QDialog form;
        auto *view = new QTextBrowser(&form);
        auto *box = new QVBoxLayout(&form);
        box->addWidget(view);
        view->setHtml(lines(count));
        form.resize(420, 120);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_TRUE(view->verticalScrollBar()->isVisible());
        gui::GrowFormToFit(&form, view);
        if (count == 8) {
            EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << count;
            EXPECT_LT(form.height(), 120 + 8 * 40);
        } else {
            // More than a screen of text: as tall as the screen lets it, the rest scrolls.
            EXPECT_GT(form.frameGeometry().height() + 5, workArea().height());
            EXPECT_TRUE(workArea().contains(form.frameGeometry())) << count;
        }
        EXPECT_EQ(form.width(), 420); // no line was too wide
    }
}

TEST(WindowFit, AChildWindowsFrameGrowsInsideTheWindowArea)
{
    QMdiArea area;
    area.resize(800, 300);
    area.show();
    auto *view = new QTextBrowser;
    view->setHtml(lines(40));
    QMdiSubWindow *frame = area.addSubWindow(view);
    frame->resize(400, 150);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    gui::GrowFormToFit(frame, view);
    EXPECT_LE(frame->height(), area.viewport()->height());
    EXPECT_GT(frame->height() + 5, area.viewport()->height());
    EXPECT_TRUE(area.viewport()->rect().contains(frame->geometry()));
}

TEST(WindowFit, WindowsAreCentredAndKeptOnTheScreen)
{
    QDialog dialog;
    dialog.resize(300, 200);
    gui::CentreOnScreen(&dialog);
    EXPECT_LE(std::abs(dialog.geometry().center().x() - workArea().center().x()), 1);
    EXPECT_LE(std::abs(dialog.geometry().center().y() - workArea().center().y()), 1);

    QWidget main;
    main.resize(workArea().width() + 300, workArea().height() + 300);
    main.show();
    gui::FillWorkArea(&main);
    EXPECT_TRUE(workArea().contains(main.frameGeometry()));

    const QRect room(0, 0, 1000, 700);
    const struct
    {
        QRect wanted, fitted;
    } cases[] = {
        {{100, 100, 200, 100}, {100, 100, 200, 100}}, // inside: as it is
        {{900, 650, 200, 100}, {800, 600, 200, 100}}, // past the bottom right: moved back in
        {{-50, -20, 200, 100}, {0, 0, 200, 100}},     // past the top left
        {{10, 10, 1200, 900}, {0, 0, 1000, 700}},     // bigger than the room: shrunk to it
    };
    for (const auto &c : cases)
        EXPECT_EQ(gui::FitInto(c.wanted, room), c.fitted);
}
