#include "common/password_hash.h"

#include "qstring_printer.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace common;

TEST(PasswordHash, FitsTheFieldAndVerifiesBothWays)
{
    const QString stored = HashPassword(QString::fromUtf8(" wurt Пароль "));
    EXPECT_LE(stored.size(), 100);
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QString::fromUtf8("Пароль")));

    struct Case
    {
        const char *typed;
        bool ignoreCase, expected;
    } cases[] = {
        {"wurt Пароль", false, true},
        {"  wurt Пароль  ", false, true}, // compared trimmed
        {"WURT Пароль", false, false},
        {"WURT Пароль", true, true},
        {"wUrT Пароль", true, true},
        {"wurt пароль", true, false}, // Cyrillic letters keep their case
        {"wurt", true, false},
        {"", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VerifyPassword(stored, QString::fromUtf8(c.typed), c.ignoreCase), c.expected)
            << c.typed << " " << c.ignoreCase;
}

TEST(PasswordHash, SaltMakesEachHashDifferent)
{
    EXPECT_NE(HashPassword("a"), HashPassword("a"));
}

TEST(PasswordHash, DamagedOrPlainTextNeverMatches)
{
    const QString stored = HashPassword("secret");
    // One character changed in the hash of the password as typed.
    QStringList parts = stored.split('$');
    parts[3][5] = parts[3][5] == 'A' ? 'B' : 'A';
    const QString damaged = parts.join('$');
    for (const QString &bad : {QString("secret"), QString(""), damaged, stored.left(40),
                               QString("p1$x$$$"), QString("p1$0$AAAAAAAAAAAAAAAA$A$A")}) {
        EXPECT_FALSE(VerifyPassword(bad, "secret", false)) << bad.toStdString();
    }
    EXPECT_FALSE(IsPasswordHash("secret"));
}
