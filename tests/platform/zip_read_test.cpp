// Reading archives: names as the original platform stored them, passwords, damaged archives,
// and names that would land outside the target folder. Whatever fails leaves the target folder
// without a file.
#include "platform/zip_archive.h"

#include "zip_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

using namespace ziptest;
using platform::ZipLayout;
using platform::ZipReader;

TEST(ZipRead, DosArchiveWithBackslashesAndTraditionalPasswordExtracts)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("old.zip"));
    // As a Windows archiver of the original platform wrote it: DOS code page, '\' between
    // folders, no UTF-8 flag, the password in the Windows code page.
    libzipArchive(zip,
                  {{cp866(QStringLiteral("DBF\\ЗАРПЛАТА.DBF")), "zar"},
                   {cp866(QStringLiteral("Sablon\\Приказ.rtf")), QByteArray(4000, 'r')}},
                  cp1251(QStringLiteral("Пароль")));
    for (quint16 f : centralFlags(readFile(zip)))
        EXPECT_FALSE(f & kUtf8Flag);

    ZipReader r;
    ASSERT_TRUE(r.open(zip, QStringLiteral("Пароль"))) << r.error().toStdString();
    ASSERT_EQ(r.entries().size(), 2u);
    EXPECT_EQ(r.entries()[0].name, QStringLiteral("DBF/ЗАРПЛАТА.DBF"));
    EXPECT_EQ(r.entries()[1].name, QStringLiteral("Sablon/Приказ.rtf"));
    EXPECT_TRUE(r.entries()[0].encrypted);

    const QString stored = dir.filePath(QStringLiteral("stored"));
    ASSERT_TRUE(r.extractAll(stored, ZipLayout::StoredFolders)) << r.error().toStdString();
    EXPECT_EQ(tree(stored),
              QStringList({QStringLiteral("DBF"), QStringLiteral("DBF/ЗАРПЛАТА.DBF"),
                           QStringLiteral("Sablon"), QStringLiteral("Sablon/Приказ.rtf")}));
    EXPECT_EQ(readFile(stored + QStringLiteral("/DBF/ЗАРПЛАТА.DBF")), QByteArray("zar"));

    const QString flat = dir.filePath(QStringLiteral("flat"));
    ASSERT_TRUE(r.extractAll(flat, ZipLayout::Flat)) << r.error().toStdString();
    EXPECT_EQ(tree(flat),
              QStringList({QStringLiteral("ЗАРПЛАТА.DBF"), QStringLiteral("Приказ.rtf")}));
}

TEST(ZipRead, EveryEntryReadsWhenAnotherFormOfThePasswordPassesTheCheckByte)
{
    // The traditional encryption checks a password by one byte: the UTF-8 form of a Russian
    // password, tried first, passes it for about one entry in 256 and then decrypts garbage.
    // With 3000 entries that happens nearly always; the reader must go on to the Windows form.
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("many.zip"));
    std::vector<RawEntry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.push_back({QByteArray("f") + QByteArray::number(i) + ".txt",
                           QByteArray("строка ").repeated(20) + QByteArray::number(i)});
    libzipArchive(zip, entries, cp1251(QStringLiteral("Пароль")));
    ZipReader r;
    ASSERT_TRUE(r.open(zip, QStringLiteral("Пароль"))) << r.error().toStdString();
    QByteArray bytes;
    for (int i = 0; i < int(entries.size()); ++i) {
        ASSERT_TRUE(r.read(i, bytes)) << i << ": " << r.error().toStdString();
        ASSERT_EQ(bytes, entries[size_t(i)].data) << i;
    }
    ASSERT_TRUE(r.extractAll(dir.filePath(QStringLiteral("out")), ZipLayout::Flat))
        << r.error().toStdString();
}

TEST(ZipRead, FailuresNameTheirCauseAndLeaveNoFile)
{
    QTemporaryDir dir;
    // An AES archive, and a stored one whose second file is damaged after the first is whole.
    writeFile(dir.filePath(QStringLiteral("base/dbf/a.dbf")), noise(70000, 7));
    writeFile(dir.filePath(QStringLiteral("base/dbf/b.dbf")), noise(70000, 8));
    const QString aes = dir.filePath(QStringLiteral("aes.zip"));
    platform::ZipWriteOptions options;
    options.password = QStringLiteral("secret");
    ASSERT_EQ(platform::WriteZipFromMasks(aes, dir.filePath(QStringLiteral("base")),
                                          {{QStringLiteral("dbf\\*.dbf")}}, options),
              QString());
    const QString plain = dir.filePath(QStringLiteral("plain.zip"));
    libzipArchive(plain, {{"dbf/a.dbf", noise(70000, 7)}, {"dbf/b.dbf", noise(70000, 8)}}, {},
                  true);
    QByteArray flipped = readFile(plain);
    const qsizetype second = flipped.indexOf("dbf/b.dbf") + 9 + 1000;
    flipped[second] = char(flipped[second] ^ 1);
    writeFile(dir.filePath(QStringLiteral("flipped.zip")), flipped);
    writeFile(dir.filePath(QStringLiteral("truncated.zip")), readFile(plain).left(50000));
    // Deflated zeros whose headers promise far fewer bytes than they inflate to (a zip bomb's
    // shape): the reader stops at the promised size instead of filling memory.
    const QString zeros = dir.filePath(QStringLiteral("zeros.zip"));
    libzipArchive(zeros, {{"dbf/z.dbf", QByteArray(4 << 20, '\0')}});
    QByteArray understated = readFile(zeros);
    for (const auto &[signature, offset] : {std::pair("PK\x03\x04", 22), {"PK\x01\x02", 24}}) {
        const qsizetype at = understated.indexOf(QByteArray(signature, 4)) + offset;
        understated[at] = char(0x10),
        understated[at + 1] = understated[at + 2] = understated[at + 3] = 0;
    }
    writeFile(dir.filePath(QStringLiteral("understated.zip")), understated);

    struct Case
    {
        const char *file;
        const char *password;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"aes.zip", "wrong", "Неверный пароль"},
        {"aes.zip", "", "защищен паролем"},
        {"flipped.zip", "", "не сходится контрольная сумма"},
        {"truncated.zip", "", "поврежден"},
        {"understated.zip", "", "поврежден"},
        {"missing.zip", "", "Не нахожу архив"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.password);
        const QString stage = dir.filePath(QStringLiteral("stage"));
        ZipReader r;
        bool ok = r.open(dir.filePath(QString::fromLatin1(c.file)), QString::fromUtf8(c.password));
        if (ok)
            ok = r.extractAll(stage, ZipLayout::StoredFolders);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(r.error().contains(QString::fromUtf8(c.message))) << r.error().toStdString();
        EXPECT_EQ(tree(stage), QStringList()) << "nothing extracted stays";
    }
    ZipReader r;
    ASSERT_TRUE(r.open(aes, QStringLiteral("secret")));
    QByteArray bytes;
    EXPECT_TRUE(r.read(1, bytes));
    EXPECT_EQ(bytes, noise(70000, 8));
}

TEST(ZipRead, UnsafeNamesRefuseTheWholeArchive)
{
    QTemporaryDir dir;
    const QString outside =
        QDir::tempPath() + QStringLiteral("/mardian_zip_escape_%1").arg(::getpid());
    const std::vector<QByteArray> unsafe = {
        "../x",
        outside.toUtf8(),
        "\\x",
        "C:\\x",
        "C:x",
        "dbf\\..\\..\\x",
        "a/../../b",
        "",
        "a//b",
        "a\x01"
        "b",
        "./x",
    };
    for (const QByteArray &name : unsafe) {
        SCOPED_TRACE(name.toStdString());
        const QString zip = dir.filePath(QStringLiteral("unsafe.zip"));
        // A sound file first: it must not be written either.
        writeFile(zip, rawArchive({{"dbf/ok.dbf", "ok"}, {name, "bad"}}));
        const QString stage = dir.filePath(QStringLiteral("work/stage"));
        ZipReader r;
        EXPECT_FALSE(r.open(zip));
        EXPECT_TRUE(r.error().contains(QStringLiteral("Недопустимое имя файла")))
            << r.error().toStdString();
        EXPECT_FALSE(r.extractAll(stage, ZipLayout::StoredFolders));
        EXPECT_EQ(tree(dir.path()), QStringList({QStringLiteral("unsafe.zip")}));
        EXPECT_FALSE(QFile::exists(outside));
        EXPECT_NE(platform::CheckZipEntryName(QString::fromUtf8(name)), QString());
    }
    for (const char *name : {"dbf/ZARVX.DBF", "Sablon\\Приказ.rtf", "dbf/", "a.b/c..d", "x"})
        EXPECT_EQ(platform::CheckZipEntryName(QString::fromUtf8(name)), QString()) << name;
}

TEST(ZipRead, ExtractionNeedsAnEmptyFolderAndDistinctNames)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("two.zip"));
    libzipArchive(zip, {{"dbf/ZARVX.DBF", "new"}, {"arc/zarvx.dbf", "old"}});
    ZipReader r;
    ASSERT_TRUE(r.open(zip));

    const QString busy = dir.filePath(QStringLiteral("busy"));
    writeFile(busy + QStringLiteral("/keep.txt"), "keep");
    EXPECT_FALSE(r.extractAll(busy, ZipLayout::StoredFolders));
    EXPECT_TRUE(r.error().contains(QStringLiteral("не пуста")));
    EXPECT_EQ(tree(busy), QStringList({QStringLiteral("keep.txt")}));

    const QString flat = dir.filePath(QStringLiteral("flat"));
    EXPECT_FALSE(r.extractAll(flat, ZipLayout::Flat)) << "two files on one name, case ignored";
    EXPECT_TRUE(r.error().contains(QStringLiteral("два файла")));
    EXPECT_EQ(tree(flat), QStringList());

    const QString stored = dir.filePath(QStringLiteral("stored"));
    ASSERT_TRUE(r.extractAll(stored, ZipLayout::StoredFolders)) << r.error().toStdString();
    EXPECT_EQ(readFile(stored + QStringLiteral("/arc/zarvx.dbf")), QByteArray("old"));
}

TEST(ZipRead, FoldersDifferingInCaseAreOneFolder)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("mixed.zip"));
    libzipArchive(zip, {{"dbf\\ZARVX.DBF", "z"}, {"DBF/SPRRAB.DBF", "s"}, {"Dbf/", ""}});
    ZipReader r;
    ASSERT_TRUE(r.open(zip));
    const QString stage = dir.filePath(QStringLiteral("stage"));
    ASSERT_TRUE(r.extractAll(stage, ZipLayout::StoredFolders)) << r.error().toStdString();
    EXPECT_EQ(tree(stage), QStringList({QStringLiteral("dbf"), QStringLiteral("dbf/SPRRAB.DBF"),
                                        QStringLiteral("dbf/ZARVX.DBF")}));
}
