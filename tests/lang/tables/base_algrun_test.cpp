// The developer's tool against a base folder: the employee given by --tn is current, and a base
// or employee that is not there is an error with exit status 1.
#include "../base_fixture.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

struct AlgrunResult
{
    int status = -1;
    QString output;
};

AlgrunResult algrun(const QString &source, const QStringList &options)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prog.alg"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(source.toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral(MARDIAN_BINARY_DIR "/bin/algrun"), QStringList{path} + options);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

class AlgrunBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        basetest::writeFixtureBase(base().toStdString());
    }
    QString base() const { return dir.filePath(QStringLiteral("base")); }

    QTemporaryDir dir;
};

TEST_F(AlgrunBase, PrintsAFieldOfTheEmployeeGiven)
{
    const QString source = QStringLiteral("RETURN TRIM(SR->FAM) + ' ' + DTOC(SR->DATP)");
    for (const auto &[tn, shown] :
         {std::pair{"102", "Петрова 15.03.2020\n"}, std::pair{"105", "Сидоров 01.06.2021\n"}}) {
        SCOPED_TRACE(tn);
        const AlgrunResult r = algrun(source, {"--base", base(), "--tn", tn});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, QString::fromUtf8(shown));
    }
}

// A relative file name of a program is under the base folder, which the tool makes current.
TEST_F(AlgrunBase, RunsInTheBaseFolder)
{
    const AlgrunResult r =
        algrun(QStringLiteral("RETURN FILE('DBF\\\\SPRRAB.dbf')"), {"--base", base()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, QStringLiteral("Да\n"));
}

TEST_F(AlgrunBase, RefusesWhatItCannotOpen)
{
    const struct
    {
        QStringList options;
        const char *output;
    } cases[] = {
        {{"--base", base(), "--tn", "77"}, "Нет сотрудника с табельным номером 77\n"},
        {{"--base", base(), "--tn", "abc"}, "Неверный табельный номер abc\n"},
        {{"--base", dir.filePath("none")}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const AlgrunResult r = algrun(QStringLiteral("RETURN SR->TN"), c.options);
        EXPECT_EQ(r.status, 1);
        if (c.output)
            EXPECT_EQ(r.output, QString::fromUtf8(c.output));
        else
            EXPECT_TRUE(r.output.startsWith(QStringLiteral("Не нахожу папку базы ")));
    }
    EXPECT_EQ(algrun(QStringLiteral("RETURN 1"), {"--tn", "101"}).status, 1);
}

} // namespace
