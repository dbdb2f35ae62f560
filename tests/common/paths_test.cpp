#include "common/paths.h"

#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace common;

namespace {

class PathResolver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir root(dir.path());
        ASSERT_TRUE(root.mkpath("dbf"));
        ASSERT_TRUE(root.mkpath("Sablon/Отчеты"));
        touch("dbf/zsetup.dbf");
        touch("Sablon/Отчеты/Справка.rtf");
    }
    void touch(const QString &rel)
    {
        QFile f(dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PathResolver, MatchesEveryComponentWithoutCase)
{
    struct Case
    {
        const char *stored, *real;
    } cases[] = {
        {"DBF\\ZSETUP.DBF", "dbf/zsetup.dbf"},
        {"dbf\\zsetup.dbf", "dbf/zsetup.dbf"},
        {"Dbf/ZSetup.Dbf", "dbf/zsetup.dbf"},
        {".\\DBF\\\\ZSETUP.DBF", "dbf/zsetup.dbf"},
        {"SABLON\\ОТЧЕТЫ\\справка.RTF", "Sablon/Отчеты/Справка.rtf"},
        {"DBF\\..\\sablon", "Sablon"},
        {"DBF", "dbf"},
    };
    for (const Case &c : cases) {
        const ResolvedPath r = ResolveStoredPath(dir.path(), QString::fromUtf8(c.stored));
        EXPECT_TRUE(r.ok) << c.stored << ": " << r.error.toStdString();
        EXPECT_EQ(r.path, dir.filePath(QString::fromUtf8(c.real))) << c.stored;
    }
}

TEST_F(PathResolver, PrefersTheExactName)
{
    touch("dbf/ZSETUP.DBF");
    EXPECT_EQ(ResolveStoredPath(dir.path(), "DBF\\ZSETUP.DBF").path,
              dir.filePath("dbf/ZSETUP.DBF"));
    EXPECT_EQ(ResolveStoredPath(dir.path(), "dbf\\zsetup.dbf").path,
              dir.filePath("dbf/zsetup.dbf"));
}

TEST_F(PathResolver, ReportsTheMissingComponent)
{
    const ResolvedPath r = ResolveStoredPath(dir.path(), "KLADR\\STREET.DBF");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.missing, "KLADR");
    EXPECT_TRUE(r.error.startsWith(QString::fromUtf8("Не найден «KLADR» в папке")))
        << r.error.toStdString();

    const ResolvedPath leaf = ResolveStoredPath(dir.path(), "DBF\\SPRRAB.DBF");
    EXPECT_FALSE(leaf.ok);
    EXPECT_EQ(leaf.missing, "SPRRAB.DBF");

    const ResolvedPath throughFile = ResolveStoredPath(dir.path(), "DBF\\ZSETUP.DBF\\X");
    EXPECT_FALSE(throughFile.ok);
    EXPECT_FALSE(throughFile.error.isEmpty());

    EXPECT_FALSE(ResolveStoredPath(dir.path(), "C:\\ZAR\\DBF").ok);
}

TEST_F(PathResolver, ANewFileMayBeMissing)
{
    const ResolvedPath r = ResolveStoredPath(dir.path(), "DBF\\NEW.DBF", PathMode::MayCreateLeaf);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.path, dir.filePath("dbf/NEW.DBF"));
    EXPECT_FALSE(ResolveStoredPath(dir.path(), "WORK\\NEW.DBF", PathMode::MayCreateLeaf).ok);
}

TEST_F(PathResolver, PathUnderTheBaseIsTheFileFoundOrTheNameToMake)
{
    EXPECT_EQ(PathUnder(dir.path(), QStringLiteral("SABLON\\отчеты\\справка.RTF")),
              dir.filePath(QStringLiteral("Sablon/Отчеты/Справка.rtf")));
    EXPECT_EQ(PathUnder(dir.path(), QStringLiteral("TXT\\ot1_2.rvf")),
              dir.filePath(QStringLiteral("TXT/ot1_2.rvf")))
        << "a folder that is not there yet keeps the name as stored";
}

TEST(DataRoot, EnvironmentFirst)
{
    const QByteArray saved = qgetenv("MARDIAN_HOME");
    qputenv("MARDIAN_HOME", "/tmp/mardian-root/");
    EXPECT_EQ(DataRoot(), "/tmp/mardian-root");
    qunsetenv("MARDIAN_HOME");
    EXPECT_EQ(DataRoot(), QDir::homePath() + "/.local/share/mardian");
    if (!saved.isEmpty())
        qputenv("MARDIAN_HOME", saved);
}
