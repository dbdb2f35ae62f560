/*
 * Exercises the key-value store on files in temporary folders: values written by one instance are
 * read back by another, and a store that is absent or cannot be created gives a fallback text and
 * a false result instead of failing. The window placement text is checked by itself.
 */
#include "platform/settings_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::SettingsStore;

TEST(SettingsStore, ValuesSurviveAReopen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Talvec.conf"));
    {
        // The inner scope destroys this instance before the file is opened again, so the values
        // below must come from the disk.
        SettingsStore store(path);
        EXPECT_TRUE(store.WriteRegValue(SettingsStore::kExecutablePath,
                                        QStringLiteral("/opt/мардиан/bin/mardian")));
        EXPECT_TRUE(store.WriteRegValue(SettingsStore::kMainWindowPlacement,
                                        SettingsStore::placementText(0, 0, 700, 1024, true)));
    }
    SettingsStore reopened(path);
    EXPECT_EQ(reopened.ReadRegValue(SettingsStore::kExecutablePath),
              QStringLiteral("/opt/мардиан/bin/mardian"));
    EXPECT_EQ(reopened.ReadRegValue(SettingsStore::kMainWindowPlacement),
              QStringLiteral("0,0,0,0"));
    // In an existing store an unknown name reads as empty, whereas a store never written gives
    // "none".
    EXPECT_EQ(reopened.ReadRegValue(QStringLiteral("NoSuchValue")), QString());
}

TEST(SettingsStore, MissingStoreReadsAsNone)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("never-written.conf")));
    EXPECT_EQ(store.ReadRegValue(SettingsStore::kExecutablePath), QStringLiteral("none"));
}

TEST(SettingsStore, UnwritableStoreWritesNothingAndDoesNotFail)
{
    QTemporaryDir dir;
    // A plain file where the store's folder should be: the store can never be created.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store(dir.filePath(QStringLiteral("blocker/Talvec.conf")));
    EXPECT_FALSE(store.WriteRegValue(SettingsStore::kExecutablePath, QStringLiteral("/x")));
    EXPECT_EQ(store.ReadRegValue(SettingsStore::kExecutablePath), QStringLiteral("none"));
}

TEST(SettingsStore, PlacementText)
{
    EXPECT_EQ(SettingsStore::placementText(12, 34, 500, 800, false),
              QStringLiteral("12,34,500,800"));
    // With the last argument true the position is kept but the last two numbers become zero.
    EXPECT_EQ(SettingsStore::placementText(-8, -8, 1040, 1296, true), QStringLiteral("-8,-8,0,0"));
}
