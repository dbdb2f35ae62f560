// Closing the main window through the start-up road's handlers, offscreen.
#include "test_app.h"

#include "app/main_window.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindowCloseTest, QueryDecidesAndTheClosingStepRunsOnlyWhenTheWindowCloses)
{
    testApp();
    app::MainWindow window;
    window.show();
    bool allow = false;
    int queries = 0;
    int closings = 0;
    window.setCloseHandlers(
        [&] {
            ++queries;
            return allow;
        },
        [&] { ++closings; });

    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(closings, 0);

    allow = true;
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(closings, 1);
}

} // namespace
