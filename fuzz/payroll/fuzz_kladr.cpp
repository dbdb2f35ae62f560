// The KLADR loader on source files of any bytes (payroll/kladr/kladr_loader.h): the input is
// KLADR.DBF and STREET.DBF, loaded into a fresh small base by the data module with every region
// marked: the engine's open checks, the field check, the code-page detection, the routing and
// PutKladrRow. An input whose first byte is odd is not the files' bytes but a recipe for sound
// files (rows of "name|type|code|index" lines, field widths and code page from the first byte),
// so that the fuzzer reaches the routing and the keys, which mutated headers rarely get past.
// Fails on a row written to the base that the loader must never write (a code that is not digits
// or of another width, an empty name, a name without its type) and on a load reported as done
// whose rows the index does not find.
#include "common/messenger.h"
#include "common/progress_sink.h"
#include "data/data_module.h"
#include "payroll/kladr/kladr_loader.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "fuzz_kladr: %s\n", what.c_str());
    std::abort();
}

fs::path scratchRoot()
{
    const fs::path shm = "/dev/shm";
    const fs::path parent = fs::is_directory(shm) ? shm : fs::temp_directory_path();
    return parent / ("fuzz_kladr_" + std::to_string(::getpid()));
}

std::vector<xbase::FieldInfo> targetFields(int codeWidth)
{
    return {{"NAME", 'C', 0, 60, 0}, {"SOCR", 'C', 0, 10, 0},  {"CODE", 'C', 0, codeWidth, 0},
            {"INDEX", 'C', 0, 6, 0}, {"GNINMB", 'C', 0, 4, 0}, {"OCATD", 'C', 0, 11, 0}};
}

void writeBase(const fs::path &base)
{
    xbase::Environment env;
    fs::create_directories(base / "DBF");
    fs::create_directories(base / "KLADR");
    env.createTable((base / "DBF/ZSETUP.DBF").string(), {{"PATH_KLADR", 'C', 0, 100, 0}});
    env.createTable((base / "KLADR/REGIONS.DBF").string(),
                    {{"KOD", 'C', 0, 2, 0}, {"NAME", 'C', 0, 60, 0}, {"TOWN", 'C', 0, 40, 0}});
    for (const char *t : {"DISTRICT", "CITY", "VILLAGE"})
        env.createTable((base / "KLADR" / (std::string(t) + ".DBF")).string(), targetFields(11));
    env.createTable((base / "KLADR/STREET.DBF").string(), targetFields(17));
    auto fill = [&](const char *table, const std::vector<std::vector<std::string>> &rows) {
        xbase::OpenOptions o;
        o.path = (base / table).string();
        o.exclusive = true;
        auto t = env.open(o);
        for (const auto &row : rows) {
            t->append();
            for (size_t f = 0; f < row.size(); ++f)
                t->setText(int(f), row[f]);
            t->post();
        }
    };
    fill("DBF/ZSETUP.DBF", {{""}});
    fill("KLADR/REGIONS.DBF",
         {{"01", "АДЫГЕЯ РЕСП"}, {"66", "СВЕРДЛОВСКАЯ ОБЛ"}, {"77", "МОСКВА Г"}});
}

// A sound source file from recipe lines "name|type|code|index".
void writeRecipe(const fs::path &file, const std::string &text, int codeWidth, int socrWidth,
                 xbase::CodePage cp)
{
    xbase::Environment env;
    env.createTable(file.string(),
                    {{"NAME", 'C', 0, 40, 0},
                     {"SOCR", 'C', 0, socrWidth, 0},
                     {"CODE", 'C', 0, codeWidth, 0},
                     {"INDEX", 'C', 0, 6, 0},
                     {"GNINMB", 'C', 0, 4, 0},
                     {"OCATD", 'C', 0, 11, 0}},
                    cp);
    xbase::OpenOptions o;
    o.path = file.string();
    o.exclusive = true;
    o.codePage = cp;
    auto t = env.open(o);
    const QStringList lines = QString::fromUtf8(text.data(), qsizetype(text.size())).split('\n');
    for (const QString &line : lines) {
        const QStringList parts = line.split('|');
        t->append();
        for (int f = 0; f < 4 && f < parts.size(); ++f) {
            try {
                t->setText(f, parts[f].toStdString());
            } catch (const std::exception &) {
                // A character the code page lacks: the field stays blank.
            }
        }
        t->post();
    }
}

void writeBytes(const fs::path &file, const uint8_t *data, size_t size)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(data), std::streamsize(size));
}

// Every row the loader wrote must be a classifier row of its table, found by its own key.
void checkTarget(xbase::Environment &env, const fs::path &base, const char *table, int codeWidth,
                 const char *tag, int prefix)
{
    xbase::OpenOptions o;
    o.path = (base / "KLADR" / table).string();
    auto t = env.open(o);
    auto cursor = env.open(o);
    cursor->setOrder(tag);
    for (t->goTop(); !t->eof(); t->skip()) {
        const QString name = QString::fromStdString(t->text(0)).trimmed();
        const QString socr = QString::fromStdString(t->text(1)).trimmed();
        const QString code = QString::fromStdString(t->text(2)).trimmed();
        if (name.isEmpty() || (!socr.isEmpty() && !name.endsWith(QLatin1Char(' ') + socr)))
            fail(std::string("a row without name or type in ") + table + ": [" +
                 name.toStdString() + "] [" + socr.toStdString() + "] " +
                 QByteArray::fromStdString(t->text(0)).toHex().toStdString());
        if (code.size() < codeWidth - (codeWidth == 17 ? 2 : 0))
            fail(std::string("a short code in ") + table + ": " + code.toStdString());
        for (const QChar c : code)
            if (!c.isDigit())
                fail(std::string("a code not of digits in ") + table);
        xbase::SeekOptions exact;
        exact.soft = false;
        exact.exact = false;
        if (!cursor->seek((code.left(prefix) + name).toStdString(), exact))
            fail(std::string("a row its index does not find in ") + table);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const fs::path root = scratchRoot();
    fs::remove_all(root);
    const fs::path base = root / "base", source = root / "source";
    writeBase(base);
    fs::create_directories(source);

    const uint8_t mode = data[0];
    const size_t split = 3 + (size_t(data[1]) << 8 | data[2]) % (size - 2);
    const uint8_t *first = data + 3;
    const size_t firstSize = split > size ? size - 3 : split - 3;
    const uint8_t *second = data + 3 + firstSize;
    const size_t secondSize = size - 3 - firstSize;
    if (mode & 1) {
        const xbase::CodePage cp = mode & 2 ? xbase::CodePage::Cp1251 : xbase::CodePage::Cp866;
        const int socr = mode & 4 ? 8 : 10;
        writeRecipe(source / "KLADR.DBF",
                    std::string(reinterpret_cast<const char *>(first), firstSize),
                    mode & 8 ? 11 : 13, socr, cp);
        if (!(mode & 16))
            writeRecipe(source / "street.dbf",
                        std::string(reinterpret_cast<const char *>(second), secondSize),
                        mode & 32 ? 15 : 17, 10, cp);
    } else {
        writeBytes(source / "KLADR.DBF", first, firstSize);
        if (!(mode & 16))
            writeBytes(source / "STREET.DBF", second, secondSize);
    }

    bool loaded = false;
    {
        xbase::Environment env;
        common::RecordingMessenger messenger;
        data::TDMform dm(env, messenger, QString::fromStdString(base.string()));
        dm.SetBaseFolder(QString::fromStdString(base.string()));
        dm.OpenApDBF(dm.TableSet, {QStringLiteral("DBF\\"), QStringLiteral("ZSETUP")});
        payroll::KladrLoader loader(dm, messenger);
        if (!loader.LoadRegions())
            fail("REGIONS did not open");
        loader.setFolder(QString::fromStdString(source.string()));
        loader.codePage = loader.DetectCodePage();
        loader.clearFirst = mode & 64;
        loader.overwrite = mode & 128;
        common::RecordingProgress progress;
        loaded = loader.Load(&progress).outcome == payroll::KladrLoader::Result::Loaded;
        dm.CloseAllFiles();
    }
    xbase::Environment env;
    checkTarget(env, base, "DISTRICT", 11, "CODE", 2);
    checkTarget(env, base, "CITY", 11, "CODE", 5);
    checkTarget(env, base, "VILLAGE", 11, "CODE", 8);
    checkTarget(env, base, "STREET", 17, "CODE1", 11);
    (void)loaded;
    fs::remove_all(root);
    return 0;
}
