/*
 * Checks how a target typed as a web address, mail address or file path becomes a URL, relative
 * paths being resolved against a base folder, and that opening a missing file reports false.
 */
#include "platform/desktop_open.h"

#include <gtest/gtest.h>

using platform::DesktopUrlFor;

TEST(DesktopOpen, UrlForTargets)
{
    struct Case
    {
        const char *target;
        const char *expected;
    } cases[] = {
        {"http://example.org/update/", "http://example.org/update/"},
        {"mailto:hr@example.org", "mailto:hr@example.org"},
        {"TXT\\ot12.rvf", "file:///base/TXT/ot12.rvf"},
        {"doc/Отчет.xlsx", "file:///base/doc/Отчет.xlsx"},
        {"/tmp/a b.pdf", "file:///tmp/a b.pdf"},
        {"  ", ""},
    };
    for (const Case &c : cases) {
        const QUrl url = DesktopUrlFor(QString::fromUtf8(c.target), QStringLiteral("/base"));
        // An empty expectation stands for a default QUrl, the answer to a blank target.
        EXPECT_EQ(url, c.expected[0] ? QUrl(QString::fromUtf8(c.expected)) : QUrl()) << c.target;
    }
}

TEST(DesktopOpen, MissingFileIsNotHandedToTheDesktop)
{
    EXPECT_FALSE(platform::OpenWithDesktop(QStringLiteral("/no/such/file.rvf")));
    EXPECT_FALSE(platform::OpenWithDesktop(QString()));
}
