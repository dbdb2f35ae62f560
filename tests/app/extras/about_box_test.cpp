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
    QPointer<FormAbout> box = new FormAbout(
        nullptr, {longName, QStringLiteral("Бухгалтер"), memory, QStringLiteral("/srv/zarplata")});
    const QString text = box->infoView()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Мардиан версия 14.0.0.4")));
    EXPECT_TRUE(text.contains(QStringLiteral("Компьютер: ") + longName));
    EXPECT_TRUE(text.contains(QStringLiteral("Пользователь: Бухгалтер")));
    EXPECT_TRUE(text.contains(QStringLiteral("Память: 8192 МБ Свободно: 1024.500 МБ")))
        << text.toStdString();
    // What the program really has, and no address or telephone it does not.
    EXPECT_TRUE(text.contains(QStringLiteral("Информационная база: /srv/zarplata")));
    for (const char *absent : {"Телефон", "Сайт", "example", "письмо"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_FALSE(box->infoView()->toHtml().contains(QStringLiteral("href")));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("О программе"));
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);

    // Grown to fit: the text needs no scroll bar.
    box->Execute();
    EXPECT_FALSE(box->infoView()->verticalScrollBar()->isVisible());

    // A link closes the box, which frees itself.
    box->followLink(QUrl(QStringLiteral("about:close")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());

    EXPECT_EQ(MemoryText(std::nullopt), QStringLiteral("нет данных"));
}
