// The text-file functions of the language over our own handle table, and FILE, RENAME, FINSERT
// and SETCODIR. Texts are written as the program holds them (Windows code page) unless SETCODIR
// chose "utf8"; a program that wants the DOS code page converts with ANSITOOEM first.
#include "lang/stdlib/stdlib_files.h"

#include "lang/run_state.h"
#include "lang/stdlib/stdlib_groups.h"

#include "common/file_routines.h"
#include "common/paths.h"
#include "common/text_routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace lang {

struct ProgramFiles::Entry
{
    QString name; // as the program gave it
    QString path; // the real file
    QFile file;
};

ProgramFiles::ProgramFiles() = default;
ProgramFiles::~ProgramFiles() = default;

ProgramFiles &programFiles()
{
    static ProgramFiles files;
    return files;
}

QString programFilePath(const QString &name, bool mayCreate)
{
    QString stored = name.trimmed();
    stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (stored.isEmpty())
        return {};
    const bool absolute = stored.startsWith(QLatin1Char('/'));
    const QString base = absolute ? QStringLiteral("/") : QDir::currentPath();
    const common::ResolvedPath resolved = common::ResolveStoredPath(
        base, absolute ? stored.mid(1) : stored,
        mayCreate ? common::PathMode::MayCreateLeaf : common::PathMode::MustExist);
    if (!resolved.ok)
        return {};
    return QFileInfo(resolved.path).absoluteFilePath();
}

namespace {

// Creates the file empty, or empties it.
bool openEmpty(QFile &file)
{
    return file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered);
}

} // namespace

int32_t ProgramFiles::create(const QString &name)
{
    const QString path = programFilePath(name, true);
    if (path.isEmpty())
        return -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry &e = *entries_[i];
        if (e.path != path)
            continue;
        if (!e.file.isOpen()) {
            e.file.setFileName(e.path); // the file may have been renamed since
            if (!openEmpty(e.file))
                return -1;
        }
        return int32_t(i + 1);
    }
    common::DeleteFileIfExists(path);
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->path = path;
    entry->file.setFileName(path);
    if (!openEmpty(entry->file))
        return -1;
    entries_.push_back(std::move(entry));
    return int32_t(entries_.size());
}

ProgramFiles::Entry *ProgramFiles::open(int32_t handle) const
{
    if (handle < 1 || size_t(handle) > entries_.size())
        return nullptr;
    Entry *e = entries_[size_t(handle) - 1].get();
    return e->file.isOpen() ? e : nullptr;
}

int32_t ProgramFiles::write(int32_t handle, std::string_view bytes)
{
    Entry *e = open(handle);
    if (!e)
        return 0;
    const qint64 n = e->file.write(bytes.data(), qint64(bytes.size()));
    return n < 0 ? 0 : int32_t(n);
}

int64_t ProgramFiles::seek(int32_t handle, int64_t offset, int origin)
{
    Entry *e = open(handle);
    if (!e)
        return 0;
    int64_t from = 0;
    if (origin == 1)
        from = e->file.pos();
    else if (origin == 2)
        from = e->file.size();
    else if (origin != 0)
        return 0;
    const int64_t target = from + offset;
    if (target < 0 || !e->file.seek(target))
        return 0;
    return target;
}

void ProgramFiles::close(int32_t handle)
{
    if (Entry *e = open(handle))
        e->file.close();
}

void ProgramFiles::renamed(const QString &fromPath, const QString &toPath, const QString &toName)
{
    for (auto &e : entries_) {
        if (e->path != fromPath)
            continue;
        // An open file follows the rename by itself; a closed one is reopened by its path.
        e->path = toPath;
        e->name = toName;
    }
}

void ProgramFiles::reset()
{
    entries_.clear();
}

std::vector<QString> ProgramFiles::names() const
{
    std::vector<QString> out;
    for (const auto &e : entries_)
        out.push_back(e->name);
    return out;
}

std::vector<QString> ProgramFiles::paths() const
{
    std::vector<QString> out;
    for (const auto &e : entries_)
        out.push_back(e->path);
    return out;
}

namespace {

using stdlib::textArg;

QString nameArg(const CallContext &c, int i)
{
    return fromCp1251(textArg(c, i));
}

// The text as the file gets it: UTF-8 after SETCODIR("utf8"), else the program's own bytes.
std::string encodedForFile(std::string_view bytes)
{
    if (languageState().textFileCodePage != "utf8")
        return std::string(bytes);
    return common::WideToUtf8(fromCp1251(bytes)).toStdString();
}

Value fileBody(CallContext &c)
{
    const QString path = programFilePath(nameArg(c, 0), false);
    return Value::logical(!path.isEmpty() && QFileInfo(path).isFile());
}

Value fcreateBody(CallContext &c)
{
    return Value::integer(programFiles().create(nameArg(c, 0)));
}

Value fwriteBody(CallContext &c)
{
    return Value::integer(
        programFiles().write(c.arg(0).toInteger(), encodedForFile(textArg(c, 1))));
}

Value fputsBody(CallContext &c)
{
    return Value::integer(
        programFiles().write(c.arg(0).toInteger(), encodedForFile(textArg(c, 1)) + "\r\n"));
}

Value fseekBody(CallContext &c)
{
    const int origin = c.argc > 2 ? c.arg(2).toInteger() : 0;
    const int64_t pos = programFiles().seek(c.arg(0).toInteger(), c.arg(1).toInteger(), origin);
    if (pos > INT32_MAX)
        return Value::number(double(pos));
    return Value::integer(int32_t(pos));
}

Value fcloseBody(CallContext &c)
{
    programFiles().close(c.arg(0).toInteger());
    return Value::logical(true);
}

// The new name's file is replaced; renaming a file onto itself (the same name in another case)
// keeps it.
Value renameBody(CallContext &c)
{
    const QString oldPath = programFilePath(nameArg(c, 0), false);
    if (oldPath.isEmpty() || !QFileInfo(oldPath).isFile())
        return Value::logical(false);
    const QString newName = nameArg(c, 1);
    const QString newPath = programFilePath(newName, true);
    if (newPath.isEmpty())
        return Value::logical(false);
    if (newPath == oldPath)
        return Value::logical(true);
    common::DeleteFileIfExists(newPath);
    if (std::rename(QFile::encodeName(oldPath).constData(),
                    QFile::encodeName(newPath).constData()) != 0)
        return Value::logical(false);
    programFiles().renamed(oldPath, newPath, newName);
    return Value::logical(true);
}

// The line goes in front through a new file beside the target that replaces it only when
// complete, so nothing else in the folder is touched and a failure leaves the file as it was.
Value finsertBody(CallContext &c)
{
    const QString name = nameArg(c, 0);
    const QString path = programFilePath(name, false);
    if (path.isEmpty())
        throw ERunError(QStringLiteral("Не найден файл %1").arg(name));
    const std::string line = encodedForFile(textArg(c, 1));
    try {
        return Value::integer(
            common::InsertFirstLine(path, QByteArray(line.data(), qsizetype(line.size()))));
    } catch (const common::FileError &e) {
        throw ERunError(e.text());
    }
}

Value setcodirBody(CallContext &c)
{
    std::string name = lowerCp1251(textArg(c, 0));
    languageState().textFileCodePage = name;
    return Value::text(std::move(name));
}

} // namespace

void registerStdFileFunctions(BodyTable &t)
{
    t.standard("FILE", fileBody);
    t.standard("FCREATE", fcreateBody);
    t.standard("FWRITE", fwriteBody);
    t.standard("FPUTS", fputsBody);
    t.standard("FSEEK", fseekBody);
    t.standard("FCLOSE", fcloseBody);
    t.standard("RENAME", renameBody);
    t.standard("FINSERT", finsertBody);
    t.standard("SETCODIR", setcodirBody);
}

} // namespace lang
