// Writes the seed archives of fuzz_restore into the folder given.
#include "fuzz_restore_base.h"

#include "payroll/archive/archive_shape.h"
#include "platform/zip_archive.h"

#include <cstdio>

// Builds a small base in a scratch folder, packs it into seed archives and adds hand-made inputs,
// all in the folder of the first argument or in corpus_restore. The archives begin with the zip
// letter P (0x50, even), so the fuzz target takes them as archive bytes; the recipes begin with 1,
// which is odd, so it builds an archive from them.
int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    const fs::path out = argc > 1 ? argv[1] : "corpus_restore";
    fs::create_directories(out);
    const fs::path base = restorefuzz::scratchRoot() / "seedbase";
    fs::remove_all(base);
    restorefuzz::writeBase(base);
    const QString root = QString::fromStdString(base.string());
    const auto write = [&](const char *name, const QString &password) {
        platform::ZipWriteOptions o;
        o.password = password;
        const QString error = platform::WriteZipFromMasks(
            QString::fromStdString((out / name).string()), root, payroll::BaseArchiveMasks(), o);
        if (!error.isEmpty())
            std::fprintf(stderr, "%s: %s\n", name, error.toUtf8().constData());
    };
    write("base.zip", {});
    write("password.zip", QString::fromUtf8(restorefuzz::kPassword));
    std::vector<platform::ZipMemoryEntry> odd = {
        {QStringLiteral("dbf/ZSETUP.DBF"), "not a table"},
        {QStringLiteral("WORK/Restore.operation"), "Operation=Restore, Step=replaced;"},
        {QStringLiteral("Sablon/Ot/b.rvf"), "rvf"},
        {QStringLiteral("x.cdx"), "index"},
    };
    platform::WriteZipFromMemory(QString::fromStdString((out / "odd.zip").string()), odd, {});
    // Recipes (fuzz_restore_recipe.h): the base's files as they are, with the password; a
    // table in another case and twice; a damaged table beside a new one.
    const auto recipe = [&](const char *name, std::initializer_list<int> bytes) {
        std::string text;
        for (int b : bytes)
            text += char(b);
        restorefuzz::writeFile(out / name, text);
    };
    recipe("recipe_base", {1, 1, 0, 0, 2, 0, 4, 0, 6, 0, 11, 0});
    recipe("recipe_case", {1, 0, 1, 0, 2, 0, 3, 0, 7, 0, 12, 0});
    // The entry 2, 1, 8, 0, 4 writes four Z over bytes 8 to 11 of DBF/PS.DBF, its header and
    // record lengths; 9, 2, 0x40, 0 cuts DBF/NEW.DBF to 64 bytes.
    recipe("recipe_damaged", {1, 0, 0, 0, 2, 1, 8, 0, 4, 'Z', 'Z', 'Z', 'Z', 9, 2, 0x40, 0, 15, 0});
    // The parent is the scratch folder named after the process id, so nothing of it stays behind.
    fs::remove_all(base.parent_path());
    return 0;
}
