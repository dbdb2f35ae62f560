#include "../test_app.h"
#include "app/extras/exit_window.h"
#include "app/extras/help_services.h"
#include "app/main_window.h"
#include "app/shell_settings.h"
#include "gui/child_window.h"

#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace app;

namespace {

// A picture from rows of characters: '.' is the colour of the top-left pixel, letters others.
QImage picture(const std::vector<const char *> &rows)
{
    QImage image(int(strlen(rows[0])), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[size_t(y)][x];
            image.setPixel(x, y, c == '.' ? qRgb(255, 0, 255) : qRgb(c, 0, 0));
        }
    return image;
}

std::vector<QString> rowsOf(const QRegion &region, int width, int height)
{
    std::vector<QString> out;
    for (int y = 0; y < height; ++y) {
        QString row;
        for (int x = 0; x < width; ++x)
            row += region.contains(QPoint(x, y)) ? QLatin1Char('#') : QLatin1Char('.');
        out.push_back(row);
    }
    return out;
}

} // namespace

TEST(BitmapToRegion, KeepsEveryPixelThatIsNotBackground)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> image;
        std::vector<QString> shape;
    };
    const std::vector<Case> cases = {
        {"all background", {"....", "...."}, {"....", "...."}},
        {"runs, one reaching the right edge",
         {".aa..b", "......", "a.abcc"},
         {".##..#", "......", "#.####"}},
        // The background colour inside the shape cuts a hole in it.
        {"hole", {".....", ".aaa.", ".a.a.", ".aaa."}, {".....", ".###.", ".#.#.", ".###."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = picture(c.image);
        EXPECT_EQ(rowsOf(BitmapToRegion(image), image.width(), image.height()), c.shape);
    }
    EXPECT_TRUE(BitmapToRegion(picture({"...", "..."})).isEmpty());
    EXPECT_TRUE(BitmapToRegion(QImage()).isEmpty());
}

TEST(ExitWindow, ShapedWindowAnswersYesOrNo)
{
    testApp();
    for (bool yes : {true, false}) {
        FormClosePGM window;
        EXPECT_EQ(window.size(), QSize(409, 152));
        EXPECT_EQ(window.yesButton()->pos(), QPoint(199, 88));
        EXPECT_EQ(window.noButton()->pos(), QPoint(281, 88));
        // Shaped: the corner is cut away, the buttons stand inside the shape.
        EXPECT_FALSE(window.mask().contains(QPoint(408, 0)));
        EXPECT_TRUE(window.mask().contains(window.yesButton()->geometry().center()));
        EXPECT_TRUE(window.mask().contains(window.noButton()->geometry().center()));

        QTimer::singleShot(0, &window,
                           [&] { (yes ? window.yesButton() : window.noButton())->click(); });
        EXPECT_EQ(window.Execute(), yes);
    }
}

TEST(ExitWindow, ClosingTheMainWindowAsksWhenTheSettingsSaySo)
{
    testApp();
    MainWindow main;
    MemoryShellSettings settings;
    main.helpServices().setShellSettings(&settings);
    int asked = 0;
    bool answer = false;
    main.helpServices().setExitQuestion([&] {
        ++asked;
        return answer;
    });
    main.show();
    auto *child = new gui::ChildWindow(QStringLiteral("FormTest"));
    child->showInHost(main);

    settings.setAskBeforeExit(true);
    EXPECT_FALSE(main.close()); // "Нет": the program keeps running
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.childWindows().size(), 1);

    answer = true; // "Да": every child window closes, then the main window
    EXPECT_TRUE(main.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.childWindows().isEmpty());

    settings.setAskBeforeExit(false); // no question at all
    main.show();
    EXPECT_TRUE(main.close());
    EXPECT_EQ(asked, 2);
}
