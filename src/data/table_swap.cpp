// The journaled replacement of a table's files.
#include "data/table_swap.h"

#include "xbase/error.h"
#include "xbase/file_io.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace data {

namespace {

SwapFaultHook &faultHook()
{
    static SwapFaultHook hook;
    return hook;
}

const char kJournalHeader[] = "mardian-swap 1";
const QString kJournalSuffix = QStringLiteral(".upgrade");

std::string local(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name).toStdString();
}

bool removeIfThere(const std::string &path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

QString journalText(const TableSwap &swap)
{
    QString text = QString::fromLatin1(kJournalHeader) + QLatin1Char('\n');
    for (const auto &[fresh, target] : swap.replace)
        text += QStringLiteral("R\t%1\t%2\n").arg(fresh, target);
    for (const QString &target : swap.remove)
        text += QStringLiteral("D\t%1\n").arg(target);
    return text;
}

// Reads a journal back; false when it is not one of ours (it is then left alone).
bool parseJournal(const QByteArray &bytes, TableSwap &swap)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first() != QLatin1String(kJournalHeader))
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        if (parts.size() == 3 && parts[0] == QLatin1String("R"))
            swap.replace.emplace_back(parts[1], parts[2]);
        else if (parts.size() == 2 && parts[0] == QLatin1String("D"))
            swap.remove.push_back(parts[1]);
        else
            return false;
    }
    return true;
}

// Writes the journal under a scratch name, locks it, makes it durable and gives it its name:
// the journal either exists whole or not at all. The returned file keeps the lock.
xbase::File writeJournal(const TableSwap &swap)
{
    const std::string path = SwapJournalPath(swap.folder, swap.tableName).toStdString();
    const std::string scratch = path + ".new";
    removeIfThere(scratch);
    xbase::File f(scratch, xbase::File::Mode::Create);
    if (!f.tryLock(0, 1, true))
        throw xbase::Error(xbase::ErrorCode::LockConflict, "Файл занят", scratch);
    const QByteArray bytes = journalText(swap).toUtf8();
    f.truncate(0);
    f.writeAt(0, bytes.constData(), size_t(bytes.size()));
    f.sync();
    if (::rename(scratch.c_str(), path.c_str()) != 0)
        throw xbase::Error(xbase::ErrorCode::Io, "Не могу записать журнал замены файлов", path,
                           errno);
    xbase::syncDirectoryOf(path);
    return f;
}

// Carries out every step of a journal; each step may already have been done.
void applySwap(const TableSwap &swap)
{
    for (const auto &[fresh, target] : swap.replace) {
        const std::string from = local(swap.folder, fresh);
        const std::string to = local(swap.folder, target);
        if (xbase::fileExists(from))
            xbase::replaceFiles({{from, to}});
        // A backup that replaceFiles could not remove before a crash is the old file.
        removeIfThere(to + ".bak");
        if (faultHook())
            faultHook()(target);
    }
    for (const QString &target : swap.remove) {
        const std::string path = local(swap.folder, target);
        if (!removeIfThere(path))
            throw xbase::Error(xbase::ErrorCode::Io, "Не могу удалить файл", path, errno);
    }
    xbase::syncDirectoryOf(local(swap.folder, QStringLiteral(".")));
}

void dropJournal(const TableSwap &swap, xbase::File &journal)
{
    const std::string path = SwapJournalPath(swap.folder, swap.tableName).toStdString();
    removeIfThere(path);
    xbase::syncDirectoryOf(path);
    journal.close();
}

QString describe(const std::exception &e)
{
    return QString::fromStdString(e.what());
}

} // namespace

QString SwapJournalPath(const QString &folder, const QString &tableName)
{
    return QDir(folder).filePath(tableName + kJournalSuffix);
}

void SetSwapFaultHook(SwapFaultHook hook)
{
    faultHook() = std::move(hook);
}

QString SwapTableFiles(const TableSwap &swap)
{
    // The new files must be on disk before the journal promises them.
    try {
        for (const auto &[fresh, target] : swap.replace) {
            xbase::File f(local(swap.folder, fresh), xbase::File::Mode::ReadOnly);
            f.sync();
        }
    } catch (const std::exception &e) {
        return describe(e);
    }
    xbase::File journal;
    try {
        journal = writeJournal(swap);
    } catch (const std::exception &e) {
        return describe(e); // no journal: the old files are untouched
    }
    try {
        applySwap(swap);
    } catch (const std::exception &e) {
        // The journal stays: the next start finishes the swap from it.
        return describe(e);
    }
    dropJournal(swap, journal);
    return {};
}

QString FinishInterruptedSwap(const QString &folder, const QString &tableName)
{
    TableSwap swap;
    swap.folder = folder;
    swap.tableName = tableName;
    const std::string path = SwapJournalPath(folder, tableName).toStdString();
    const std::string scratch = path + ".new";
    if (!xbase::fileExists(path)) {
        // A journal that never got its name: the crash came before the first rename.
        if (xbase::fileExists(scratch)) {
            try {
                xbase::File f(scratch, xbase::File::Mode::ReadWrite);
                if (f.tryLock(0, 1, true))
                    removeIfThere(scratch);
            } catch (const std::exception &) {
            }
        }
        return {};
    }
    try {
        xbase::File journal(path, xbase::File::Mode::ReadWrite);
        if (!journal.tryLock(0, 1, true))
            return {}; // another workstation is running this swap right now
        QByteArray bytes(qsizetype(journal.size()), '\0');
        journal.readExact(0, bytes.data(), size_t(bytes.size()), int(xbase::ErrorCode::Io));
        if (!parseJournal(bytes, swap))
            return QStringLiteral("Файл %1 поврежден").arg(QString::fromStdString(path));
        applySwap(swap);
        dropJournal(swap, journal);
    } catch (const std::exception &e) {
        return describe(e);
    }
    return {};
}

QString FinishInterruptedSwaps(const QString &folder)
{
    QStringList problems;
    const QStringList journals =
        QDir(folder).entryList({QStringLiteral("*") + kJournalSuffix}, QDir::Files);
    for (const QString &name : journals) {
        const QString error = FinishInterruptedSwap(folder, name.chopped(kJournalSuffix.size()));
        if (!error.isEmpty())
            problems << error;
    }
    return problems.join(QLatin1Char('\n'));
}

} // namespace data
