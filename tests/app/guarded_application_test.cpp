// A failure out of a window's slot is caught where the event loop delivered it and shown; the
// loop goes on with the next event.
#include "test_app.h"

#include "xbase/error.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <new>

TEST(GuardedApplication, AFailureOutOfASlotIsShownAndTheLoopGoesOn)
{
    testApp();
    QStringList shown;
    app::GuardedApplication::setFailureHandler([&](const QString &text) { shown << text; });
    bool after = false;
    QTimer::singleShot(0, [] { throw std::bad_alloc(); });
    QTimer::singleShot(0, [] {
        throw xbase::Error(xbase::ErrorCode::Io,
                           "Файл \"Sablon/SR.rtf\" не является обычным файлом");
    });
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(0, [&] { after = true; });
    for (int i = 0; i < 20 && !after; ++i)
        QCoreApplication::processEvents();
    app::GuardedApplication::setFailureHandler(nullptr);
    EXPECT_TRUE(after);
    EXPECT_EQ(shown, QStringList({
                         QStringLiteral("Не хватает памяти: операция прервана, программа "
                                        "продолжает работу."),
                         QStringLiteral("Операция прервана из-за ошибки: Файл \"Sablon/SR.rtf\" "
                                        "не является обычным файлом"),
                         QStringLiteral("Операция прервана из-за неизвестной ошибки."),
                     }));
}
