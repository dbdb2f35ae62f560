// A recipe for a sound archive, read from the fuzzer's bytes: the zip layer writes it, so every
// CRC holds and the restore gets as far as the replace. The recipe is a password choice and then
// entries, each
//
//   name   one byte: a name of the list below, or (past its end) a length and that many bytes
//          of a name of its own
//   kind   one byte: 0 the small base's own file of that name, 1 that file with bytes of the
//          recipe written over it at an offset, 2 that file cut short, 3 bytes of the recipe
//   ...    what the kind needs: an offset (two bytes), a length (one byte) and the bytes
//
// The names mix the base's files with names in another case, a name twice, a table the base
// lacks, a file where the base has a folder, and the program's own working files.
#pragma once

#include "fuzz_restore_base.h"

#include "platform/zip_archive.h"

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace restorefuzz {

struct RecipeName
{
    const char *name;   // in the archive
    const char *source; // the small base's file it starts from, relative to the base
};

inline const std::vector<RecipeName> &recipeNames()
{
    static const std::vector<RecipeName> names = {
        {"DBF/ZSETUP.DBF", "DBF/ZSETUP.DBF"},
        {"dbf/zsetup.dbf", "DBF/ZSETUP.DBF"},
        {"DBF/PS.DBF", "DBF/PS.DBF"},
        {"Dbf/Ps.dbf", "DBF/PS.DBF"},
        {"DBF/PS.FPT", "DBF/PS.FPT"},
        {"DBF/PS.CDX", "DBF/PS.FPT"},
        {"dbfp/EXTRA.dbf", "dbfp/EXTRA.dbf"},
        {"DBFP/extra.DBF", "dbfp/EXTRA.dbf"},
        {"dbfp/EXTRA.cdx", "dbfp/EXTRA.cdx"},
        {"DBF/NEW.DBF", "dbfp/EXTRA.dbf"},
        {"dbfp/NEW.txt", "Sablon/a.rtf"},
        {"Sablon/a.rtf", "Sablon/a.rtf"},
        {"Sablon/Ot/b.rvf", "Sablon/a.rtf"},
        {"Sablon/Ot", "Sablon/a.rtf"},
        {"ico/m.ico", "Sablon/a.rtf"},
        {"ARC/202502.zip", "Sablon/a.rtf"},
        {"DBF", "Sablon/a.rtf"},
        {"WORK/replace.journal", "Sablon/a.rtf"},
        {"BACK/x", "Sablon/a.rtf"},
        {"mardian-base.lock", "Sablon/a.rtf"},
    };
    return names;
}

class RecipeReader
{
public:
    explicit RecipeReader(const std::string &bytes) : bytes_(bytes) {}
    bool atEnd() const { return at_ >= bytes_.size(); }
    unsigned byte() { return atEnd() ? 0 : static_cast<unsigned char>(bytes_[at_++]); }
    std::string take(size_t n)
    {
        n = std::min(n, bytes_.size() - std::min(at_, bytes_.size()));
        std::string out = bytes_.substr(std::min(at_, bytes_.size()), n);
        at_ += n;
        return out;
    }

private:
    const std::string &bytes_;
    size_t at_ = 0;
};

inline std::string recipeContent(RecipeReader &in, const std::string &original)
{
    switch (in.byte() % 4) {
    case 0:
        return original;
    case 1: {
        std::string out = original;
        const size_t offset = in.byte() | (in.byte() << 8);
        const std::string patch = in.take(in.byte());
        if (out.size() < offset + patch.size())
            out.resize(offset + patch.size(), '\0');
        out.replace(offset, patch.size(), patch);
        return out;
    }
    case 2:
        return original.substr(0, in.byte() | (in.byte() << 8));
    default:
        return in.take(in.byte());
    }
}

// Writes the archive the recipe makes from the files of `base`; false when the zip layer
// refuses it (an unsafe name, a name twice).
inline bool writeRecipe(const std::string &recipe, const fs::path &base, const fs::path &zip)
{
    RecipeReader in(recipe);
    platform::ZipWriteOptions options;
    switch (in.byte() % 3) {
    case 1:
        options.password = QString::fromUtf8(kPassword);
        break;
    case 2:
        options.password = QStringLiteral("другой");
        break;
    }
    std::vector<platform::ZipMemoryEntry> entries;
    while (!in.atEnd() && entries.size() < 16) {
        const size_t pick = in.byte();
        std::string name, original;
        if (pick < recipeNames().size()) {
            name = recipeNames()[pick].name;
            std::ifstream file(base / recipeNames()[pick].source, std::ios::binary);
            original.assign(std::istreambuf_iterator<char>(file), {});
        } else {
            name = in.take(in.byte());
        }
        const std::string content = recipeContent(in, original);
        entries.push_back({QString::fromUtf8(name), QByteArray::fromStdString(content)});
    }
    return platform::WriteZipFromMemory(QString::fromStdString(zip.string()), entries, options)
        .isEmpty();
}

} // namespace restorefuzz
