// The developer's tool: source encodings, output and exit status.
#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct AlgrunResult
{
    int status = -1;
    QString output;
};

AlgrunResult algrun(const QByteArray &source, const QStringList &extra = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prog.alg"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(source);
    f.close();
    QProcess p;
    p.start(QStringLiteral(MARDIAN_BINARY_DIR "/bin/algrun"), QStringList{path} + extra);
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

TEST(Algrun, PrintsTheResultOfUtf8AndCp1251Sources)
{
    AlgrunResult utf8 =
        algrun(QStringLiteral("X = 'Сумма'\r\nRETURN X + ': ' + STR(10/4, 5, 2)").toUtf8());
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(utf8.output, QStringLiteral("Сумма:  2.50\n"));
    AlgrunResult cp1251 = algrun(QByteArray("RETURN ASC('\xDF')")); // 'Я' in the Windows code page
    EXPECT_EQ(cp1251.status, 0);
    EXPECT_EQ(cp1251.output, QStringLiteral("223\n"));
}

TEST(Algrun, ErrorsExitWithOne)
{
    AlgrunResult compile = algrun("IF 1 > 0\nX = 1");
    EXPECT_EQ(compile.status, 1);
    EXPECT_EQ(compile.output, QStringLiteral("  .Строка 1, Несоответствие If..Else..EndIf\n"));
    AlgrunResult run = algrun("X = 1 / 0");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, QStringLiteral("Деление на ноль\n"));
    EXPECT_EQ(algrun("X = 1", {QStringLiteral("--bogus")}).status, 1);
}

TEST(Algrun, DisassemblesBeforeRunning)
{
    AlgrunResult r = algrun("A = 2\nRETURN A * 3", {QStringLiteral("--disasm")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, QStringLiteral("0: A := 2\n1: R2 = A * 3\n2: RETURN R2\n6\n"));
}

} // namespace
