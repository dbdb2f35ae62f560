// Writing archives: which files the masks take, how names and passwords are stored, and that a
// failed write leaves an existing archive byte for byte as it was and nothing else behind.
#include "platform/zip_archive.h"

#include "zip_fixtures.h"

#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace ziptest;
using platform::ZipMask;
using platform::ZipReader;

namespace {

// A base-like folder: tables in "dbf" (names in mixed case), templates with a sub-folder, icons,
// an archive, a file without a point.
class MaskRoot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name :
             {"dbf/ZARVX.DBF", "dbf/sprrab.dbf", "dbf/sprrab.fpt", "dbf/ZarVx.cdx",
              "Sablon/Zakaz.RTF", "Sablon/list.rvf", "Sablon/old/deep.rtf", "ico/README",
              "ico/a.png", "ARC/202412.zip", "top.txt"})
            writeFile(base.filePath(QString::fromLatin1(name)), QByteArray(name).repeated(50));
    }
    QString root() const { return dir.path(); }

    QTemporaryDir dir;
    QDir base{dir.path()};
};

QStringList names(const ZipReader &r)
{
    QStringList out;
    for (const platform::ZipEntryInfo &e : r.entries())
        out << e.name;
    return out;
}

} // namespace

TEST_F(MaskRoot, MasksTakeFilesInTheirOrderEachOnce)
{
    struct Case
    {
        const char *what;
        std::vector<ZipMask> masks;
        QStringList files;
    };
    const std::vector<Case> cases = {
        {"folder and pattern in any case",
         {{QStringLiteral("DBF\\*.DBF")}},
         {QStringLiteral("dbf/sprrab.dbf"), QStringLiteral("dbf/ZARVX.DBF")}},
        {"order of the masks kept",
         {{QStringLiteral("dbf\\*.fpt")}, {QStringLiteral("dbf\\*.dbf")}},
         {QStringLiteral("dbf/sprrab.fpt"), QStringLiteral("dbf/sprrab.dbf"),
          QStringLiteral("dbf/ZARVX.DBF")}},
        {"a file under two masks once",
         {{QStringLiteral("dbf\\*.dbf")}, {QStringLiteral("dbf\\SPRRAB.*")}},
         {QStringLiteral("dbf/sprrab.dbf"), QStringLiteral("dbf/ZARVX.DBF"),
          QStringLiteral("dbf/sprrab.fpt")}},
        {"no sub-folders without the flag",
         {{QStringLiteral("sablon\\*.rtf")}},
         {QStringLiteral("Sablon/Zakaz.RTF")}},
        {"sub-folders with the flag",
         {{QStringLiteral("sablon\\*.rtf"), true}},
         {QStringLiteral("Sablon/Zakaz.RTF"), QStringLiteral("Sablon/old/deep.rtf")}},
        {"*.* takes names without a point",
         {{QStringLiteral("ico\\*.*")}},
         {QStringLiteral("ico/a.png"), QStringLiteral("ico/README")}},
        {"one named file",
         {{QStringLiteral("arc\\202412.ZIP")}},
         {QStringLiteral("ARC/202412.zip")}},
        {"masks matching nothing",
         {{QStringLiteral("nofolder\\*.*")}, {QStringLiteral("dbf\\*.xyz")}},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::MatchZipMasks(root(), c.masks), c.files);
        const QString zip = dir.filePath(QStringLiteral("out.zip"));
        platform::ZipWriteOptions options;
        options.replaceExisting = true;
        ASSERT_EQ(platform::WriteZipFromMasks(zip, root(), c.masks, options), QString());
        ZipReader r;
        ASSERT_TRUE(r.open(zip)) << r.error().toStdString();
        EXPECT_EQ(names(r), c.files);
        for (size_t i = 0; i < r.entries().size(); ++i) {
            QByteArray bytes;
            ASSERT_TRUE(r.read(int(i), bytes));
            EXPECT_EQ(bytes, readFile(base.filePath(r.entries()[i].name)));
        }
    }
}

TEST(ZipWrite, CyrillicNamesCarryTheUtf8FlagAndComeBack)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("Шаблоны/Приказ о приеме.rtf");
    writeFile(dir.filePath(QStringLiteral("base/") + name), "{\\rtf1 }");
    writeFile(dir.filePath(QStringLiteral("base/dbf/plain.dbf")), "plain");
    const QString zip = dir.filePath(QStringLiteral("out.zip"));
    ASSERT_EQ(platform::WriteZipFromMasks(
                  zip, dir.filePath(QStringLiteral("base")),
                  {{QStringLiteral("шаблоны\\*.RTF")}, {QStringLiteral("dbf\\*.dbf")}}, {}),
              QString());
    const std::vector<quint16> flags = centralFlags(readFile(zip));
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_TRUE(flags[0] & kUtf8Flag) << "a Russian name is flagged as UTF-8";
    ZipReader r;
    ASSERT_TRUE(r.open(zip));
    EXPECT_EQ(names(r), QStringList({name, QStringLiteral("dbf/plain.dbf")}));
    ASSERT_TRUE(
        r.extractAll(dir.filePath(QStringLiteral("out")), platform::ZipLayout::StoredFolders));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("out/") + name)), QByteArray("{\\rtf1 }"));
}

TEST(ZipWrite, PasswordEncryptsEveryEntryWithAes256)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("base/dbf/a.dbf")), noise(5000, 1));
    writeFile(dir.filePath(QStringLiteral("base/dbf/b.fpt")), QByteArray(3000, 'b'));
    const QString zip = dir.filePath(QStringLiteral("secret.zip"));
    platform::ZipWriteOptions options;
    options.password = QStringLiteral("Пароль 2025");
    ASSERT_EQ(platform::WriteZipFromMasks(zip, dir.filePath(QStringLiteral("base")),
                                          {{QStringLiteral("dbf\\*.*")}}, options),
              QString());

    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &code);
    ASSERT_NE(za, nullptr);
    for (zip_uint64_t i = 0; i < 2; ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(za, i, 0, &st), 0);
        EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256);
    }
    zip_discard(za);

    ZipReader r;
    ASSERT_TRUE(r.open(zip, options.password));
    ASSERT_EQ(r.entries().size(), 2u);
    EXPECT_TRUE(r.entries()[0].encrypted);
    QByteArray bytes;
    ASSERT_TRUE(r.read(r.find(QStringLiteral("DBF\\A.DBF")), bytes)) << r.error().toStdString();
    EXPECT_EQ(bytes, noise(5000, 1));
}

TEST(ZipWrite, EntriesFromMemoryKeepTheirOrderAndBytes)
{
    QTemporaryDir dir;
    const std::vector<platform::ZipMemoryEntry> entries = {
        {QStringLiteral("[Content_Types].xml"), "<Types/>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), QByteArray(20000, 'x')},
        {QStringLiteral("xl/empty.bin"), QByteArray()},
    };
    const QString zip = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_EQ(platform::WriteZipFromMemory(zip, entries, {}), QString());
    ZipReader r;
    ASSERT_TRUE(r.open(zip));
    ASSERT_EQ(r.entries().size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(r.entries()[i].name, entries[i].name);
        QByteArray bytes;
        ASSERT_TRUE(r.read(int(i), bytes));
        EXPECT_EQ(bytes, entries[i].data);
    }
    EXPECT_NE(platform::WriteZipFromMemory(dir.filePath(QStringLiteral("bad.zip")),
                                           {{QStringLiteral("../escape.xml"), "x"}}, {}),
              QString())
        << "a name that would escape its folder is not written either";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bad.zip"))));
}

TEST(ZipWrite, ArchiveOfNothingIsAnEmptyArchive)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("empty.zip"));
    ASSERT_EQ(platform::WriteZipFromMasks(zip, dir.path(), {{QStringLiteral("dbf\\*.dbf")}}, {}),
              QString());
    ZipReader r;
    ASSERT_TRUE(r.open(zip)) << r.error().toStdString();
    EXPECT_TRUE(r.entries().empty());
}

// Files are read in large pieces: sizes around a piece's come back byte for byte.
TEST(ZipWrite, FilesOfEverySizeAroundAReadPieceComeBackWhole)
{
    QTemporaryDir dir;
    const int piece = 1 << 20;
    const int sizes[] = {0, 1, piece - 1, piece, piece + 1, 2 * piece + piece / 2};
    for (int size : sizes)
        writeFile(dir.filePath(QStringLiteral("base/dbf/t%1.dbf").arg(size)),
                  noise(size, unsigned(size)));
    const QString zip = dir.filePath(QStringLiteral("out.zip"));
    ASSERT_EQ(platform::WriteZipFromMasks(zip, dir.filePath(QStringLiteral("base")),
                                          {{QStringLiteral("dbf\\*.dbf")}}, {}),
              QString());
    ZipReader r;
    ASSERT_TRUE(r.open(zip)) << r.error().toStdString();
    ASSERT_TRUE(
        r.extractAll(dir.filePath(QStringLiteral("out")), platform::ZipLayout::StoredFolders));
    for (int size : sizes) {
        const QString name = QStringLiteral("dbf/t%1.dbf").arg(size);
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("out/") + name)),
                  readFile(dir.filePath(QStringLiteral("base/") + name)))
            << size;
    }
}

TEST(ZipWrite, ProgressCountsEveryByteAndEndsOnce)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("base/dbf/a.dbf")), noise(300000, 2));
    writeFile(dir.filePath(QStringLiteral("base/dbf/b.dbf")), noise(100000, 3));
    qint64 total = -1;
    std::vector<int> percents;
    QStringList items;
    int finished = 0;
    platform::ZipWriteOptions options;
    options.progress.started = [&](qint64 bytes) { total = bytes; };
    options.progress.advanced = [&](int percent, const QString &item) {
        percents.push_back(percent);
        if (items.isEmpty() || items.back() != item)
            items << item;
    };
    options.progress.finished = [&] { ++finished; };
    ASSERT_EQ(platform::WriteZipFromMasks(dir.filePath(QStringLiteral("out.zip")),
                                          dir.filePath(QStringLiteral("base")),
                                          {{QStringLiteral("dbf\\*.dbf")}}, options),
              QString());
    EXPECT_EQ(total, 400000);
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(items, QStringList({QStringLiteral("dbf/a.dbf"), QStringLiteral("dbf/b.dbf")}));
    EXPECT_EQ(finished, 1);
}

namespace {

// An existing archive, files to pack over it, and the check that a failed write changed
// nothing: the old archive byte for byte, and no other file beside it.
class FailedWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(dir.filePath(QStringLiteral("base/dbf/a.dbf")), noise(600000, 4));
        writeFile(dir.filePath(QStringLiteral("base/dbf/b.dbf")), noise(600000, 5));
        QDir().mkpath(dir.filePath(QStringLiteral("ARC")));
        ASSERT_EQ(platform::WriteZipFromMemory(target(), {{QStringLiteral("old.txt"), "old"}}, {}),
                  QString());
        before = readFile(target());
    }
    QString target() const { return dir.filePath(QStringLiteral("ARC/202501.zip")); }
    QString write(const platform::ZipWriteOptions &options)
    {
        return platform::WriteZipFromMasks(target(), dir.filePath(QStringLiteral("base")),
                                           {{QStringLiteral("dbf\\*.dbf")}}, options);
    }
    void expectUnchanged()
    {
        EXPECT_EQ(readFile(target()), before);
        EXPECT_EQ(tree(dir.filePath(QStringLiteral("ARC"))),
                  QStringList({QStringLiteral("202501.zip")}));
    }
    platform::ZipWriteOptions replacing()
    {
        platform::ZipWriteOptions o;
        o.replaceExisting = true;
        return o;
    }

    QTemporaryDir dir;
    QByteArray before;
};

} // namespace

TEST_F(FailedWrite, WriteFailingAtAChosenByteKeepsTheOldArchive)
{
    // The file system refuses every byte past 200000 of any file this process writes.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 200000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = write(replacing());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не могу записать архив"))) << error.toStdString();
    expectUnchanged();
}

TEST_F(FailedWrite, CancelAtHalfKeepsTheOldArchive)
{
    platform::ZipWriteOptions o = replacing();
    int shown = 0;
    o.progress.advanced = [&](int percent, const QString &) { shown = percent; };
    o.progress.cancelRequested = [&] { return shown >= 50; };
    const QString error = write(o);
    EXPECT_TRUE(error.contains(QStringLiteral("прервано пользователем"))) << error.toStdString();
    EXPECT_GE(shown, 50);
    EXPECT_LT(shown, 100);
    expectUnchanged();
}

TEST_F(FailedWrite, ArchiveDamagedBeforeItsVerifyKeepsTheOldArchive)
{
    platform::SetZipVerifyHook([](const QString &temporary) {
        QFile f(temporary);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 3);
        char c;
        f.getChar(&c);
        f.seek(f.size() / 3);
        f.putChar(char(c ^ 0x5a));
    });
    const QString error = write(replacing());
    platform::SetZipVerifyHook({});
    EXPECT_TRUE(error.contains(QStringLiteral("не прошел проверку"))) << error.toStdString();
    expectUnchanged();
}

TEST_F(FailedWrite, ExistingArchiveIsReplacedOnlyWhenAllowed)
{
    const QString error = write({});
    EXPECT_TRUE(error.contains(QStringLiteral("уже существует"))) << error.toStdString();
    expectUnchanged();

    ASSERT_EQ(write(replacing()), QString());
    ZipReader r;
    ASSERT_TRUE(r.open(target()));
    EXPECT_EQ(names(r), QStringList({QStringLiteral("dbf/a.dbf"), QStringLiteral("dbf/b.dbf")}));
    EXPECT_EQ(tree(dir.filePath(QStringLiteral("ARC"))),
              QStringList({QStringLiteral("202501.zip")}));
}
