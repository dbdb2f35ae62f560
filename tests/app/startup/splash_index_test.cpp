// The splash window around the start-up checks, offscreen.
#include "../test_app.h"

#include "app/startup/splash_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

TEST(SplashWindowTest, RunsTheChecksOnceWithItselfAsSinkAndAnswersTheirResult)
{
    testApp();
    app::SplashWindow splash;
    splash.setCloseAfterMs(0);
    QStringList labels;
    std::vector<QString> sounds;
    splash.setSoundPlayer([&](const QString &f) { sounds.push_back(f); });
    int runs = 0;
    const data::StartupResult result = splash.Execute([&](data::StartupSink *sink) {
        ++runs;
        EXPECT_EQ(sink, &splash);
        sink->ShowLabel(QStringLiteral("Открываем единый справочник"));
        labels << splash.label1()->text();
        sink->PlaySound(QStringLiteral("hello.wav"));
        data::StartupResult r;
        r.loggedIn = true;
        return r;
    });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(result.verdict);
    EXPECT_TRUE(result.loggedIn);
    EXPECT_EQ(labels, QStringList{QStringLiteral("Открываем единый справочник")});
    EXPECT_EQ(sounds, std::vector<QString>{QStringLiteral("hello.wav")});
    EXPECT_TRUE(splash.checksDone());
    EXPECT_EQ(splash.label1()->text(), QStringLiteral("Проверка успешно завершена..."));
}

TEST(SplashWindowTest, RefusedStartClosesAtOnceWhateverTheDelay)
{
    testApp();
    app::SplashWindow splash; // the usual five seconds
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        splash.reject();
    });
    guard.start(3000);
    const data::StartupResult result = splash.Execute([](data::StartupSink *) {
        data::StartupResult r;
        r.verdict = false;
        return r;
    });
    EXPECT_FALSE(result.verdict);
    EXPECT_FALSE(timedOut);
    EXPECT_NE(splash.label1()->text(), QStringLiteral("Проверка успешно завершена..."));
}

} // namespace
