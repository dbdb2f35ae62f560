#include "../test_app.h"
#include "app/extras/about_box.h"

#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

using namespace app;

TEST(AboutBox, ShowsTheMachineWhateverItsNames)
{
    testApp();
    platform::MemoryStatus memory;
    memory.totalPhysical = 8ull * 1024 * 1024 * 1024;
    memory.availablePhysical = 1024ull * 1024 * 1024 + 512 * 1024;
    const QString longName = QStringLiteral("build-server-of-the-accounting-department-42");
    QPointer<FormAbout> box =
        new FormAbout(nullptr, {longName, QStringLiteral("Бухгалтер"), memory});
    const QString text = box->infoView()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Мардиан версия 14.0.0.4")));
    EXPECT_TRUE(text.contains(QStringLiteral("Компьютер: ") + longName));
    EXPECT_TRUE(text.contains(QStringLiteral("Пользователь: Бухгалтер")));
    EXPECT_TRUE(text.contains(QStringLiteral("Память: 8192 Mb Свободно: 1024.500 Mb")))
        << text.toStdString();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("О программе"));
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);

    // Grown to fit: the text needs no scroll bar.
    box->Execute();
    EXPECT_FALSE(box->infoView()->verticalScrollBar()->isVisible());

    // Any link but the site and the mail closes the box, which frees itself.
    box->followLink(QUrl(QStringLiteral("about:close")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());

    EXPECT_EQ(MemoryText(std::nullopt), QStringLiteral("нет данных"));
}
