// xdbtool index, walk, seek and reindex, and the index part of check.
#include "commands.h"

#include "xbase/cdx_opener.h"
#include "xbase/dbf_format.h"
#include "xbase/error.h"
#include "xbase/file_io.h"
#include "xbase/table.h"

#include <iostream>

namespace xdbtool {
namespace {

using namespace xbase;

CodePage codePageOf(const std::string &dbfPath)
{
    File f(dbfPath, File::Mode::ReadOnly);
    DbfHeader h = readDbfHeader(f);
    return h.codePageMark == kCodePageMark1251 || h.codePageMark == 0x57 ? CodePage::Cp1251
                                                                         : CodePage::Cp866;
}

std::string indexPathOf(const std::string &dbfPath)
{
    size_t dot = dbfPath.find_last_of('.');
    size_t slash = dbfPath.find_last_of('/');
    std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? dbfPath.substr(0, dot)
                           : dbfPath;
    return resolvePath(base + ".cdx");
}

// Opened without its extension, so that the structural index opens with it.
std::unique_ptr<Table> openExclusive(Environment &env, const std::string &dbfPath, CodePage cp)
{
    OpenOptions o;
    size_t dot = dbfPath.find_last_of('.'), slash = dbfPath.find_last_of('/');
    bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    o.path = hasExt ? dbfPath.substr(0, dot) : dbfPath;
    o.exclusive = true;
    o.codePage = cp;
    return env.open(o);
}

// The table's structural index opened for reading, with its keys compiled against the table.
struct OpenIndex
{
    std::unique_ptr<CdxIndex> index;
    int tag = -1;
};

OpenIndex openIndexOf(const std::string &dbfPath, const std::string &tagName, bool readOnly)
{
    File f(dbfPath, File::Mode::ReadOnly);
    DbfHeader h = readDbfHeader(f);
    CdxOptions opt;
    opt.lock = cdx::LockPolicy::Shared;
    opt.readOnly = readOnly;
    opt.ownedLayout = blankLayout(h.fields, codePageOf(dbfPath));
    opt.layout = opt.ownedLayout.get();
    opt.compiler = exprKeyCompiler();
    OpenIndex out;
    out.index = CdxIndex::open(indexPathOf(dbfPath), opt);
    if (!tagName.empty()) {
        out.tag = out.index->tagNumber(tagName);
        if (out.tag < 0)
            throw Error(ErrorCode::IndexMissing, "В индексе нет тега " + tagName,
                        out.index->path());
    }
    return out;
}

std::string shownKey(std::string_view key, CodePage cp)
{
    size_t n = key.size();
    while (n > 0 && key[n - 1] == ' ')
        --n;
    return toUtf8(key.substr(0, n), cp);
}

void printProgress(const std::string &tag, int percent)
{
    std::cerr << "\r" << tag << " " << percent << "%" << (percent == 100 ? "\n" : "") << std::flush;
}

} // namespace

int indexCommand(const Args &argsIn)
{
    Args args = argsIn;
    bool descending = false;
    std::erase_if(args, [&](const std::string &a) {
        return a == "--descending" ? (descending = true) : false;
    });
    if (args.size() != 3)
        throw std::runtime_error("нужны таблица, имя тега и ключевое выражение");
    std::string path = Environment::tablePath(args[0]);
    Environment env;
    auto table = openExclusive(env, path, codePageOf(path));
    table->createTag(args[1], args[2], descending, printProgress);
    return 0;
}

int walkCommand(const Args &args)
{
    if (args.size() != 2)
        throw std::runtime_error("нужны таблица и имя тега");
    std::string path = Environment::tablePath(args[0]);
    CodePage cp = codePageOf(path);
    OpenIndex oi = openIndexOf(path, args[1], true);
    auto c = oi.index->cursor(oi.tag);
    std::string out;
    for (bool ok = c->first(); ok; ok = c->next()) {
        out = escapeText(shownKey(c->key(), cp));
        out += '\t';
        out += std::to_string(c->recno());
        out += '\n';
        std::cout << out;
    }
    return 0;
}

int seekCommand(const Args &args)
{
    if (args.size() != 3)
        throw std::runtime_error("нужны таблица, имя тега и ключ");
    std::string path = Environment::tablePath(args[0]);
    CodePage cp = codePageOf(path);
    OpenIndex oi = openIndexOf(path, args[1], true);
    Encoded key = fromUtf8(args[2], cp);
    bool found = false;
    auto c = oi.index->cursor(oi.tag);
    if (key.ok)
        c->seek(key.bytes, false, &found);
    std::cout << (found ? c->recno() : 0) << "\n";
    return 0;
}

int reindexCommand(const Args &args)
{
    if (args.size() != 1)
        throw std::runtime_error("нужно имя таблицы");
    std::string path = Environment::tablePath(args[0]);
    Environment env;
    std::unique_ptr<Table> table;
    try {
        table = openExclusive(env, path, codePageOf(path));
    } catch (const Error &e) {
        if (e.code != ErrorCode::CorruptIndex)
            throw;
        // An index that no longer opens (its writer died, a page is damaged) is built anew
        // from the tags its directory and tag headers name.
        std::vector<TagInfo> tags = CdxIndex::readTagDefinitions(indexPathOf(path));
        OpenOptions o;
        o.path = path;
        o.exclusive = true;
        o.openIndex = false;
        o.codePage = codePageOf(path);
        table = env.open(o);
        table->reindex(tags, printProgress);
        return 0;
    }
    if (!table->hasIndex())
        throw Error(ErrorCode::IndexMissing, "У таблицы нет индексного файла", path);
    table->reindex(printProgress);
    return 0;
}

void checkIndex(const std::string &dbfPath, std::vector<std::string> &problems)
{
    std::string path = Environment::tablePath(dbfPath);
    if (!fileExists(indexPathOf(path)))
        return;
    try {
        for (const std::string &p : checkStructuralIndex(path, codePageOf(path)))
            problems.push_back("индекс: " + p);
    } catch (const Error &e) {
        problems.push_back(std::string("индекс: ") + e.what());
    }
}

} // namespace xdbtool
