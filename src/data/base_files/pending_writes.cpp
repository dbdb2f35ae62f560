#include "data/base_files/pending_writes.h"

#include "data/base_files/base_bounds.h"
#include "data/base_files/durable_files.h"
#include "data/data_module.h"

#include "common/file_routines.h"
#include "common/key_value.h"
#include "common/messenger.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cassert>
#include <map>

namespace data {

namespace {

const QString kSuffix = QStringLiteral(".pending");

std::map<QString, PendingFinisher> &finishers()
{
    static std::map<QString, PendingFinisher> registry;
    return registry;
}

// A journal is one line of a few pairs.
constexpr qint64 kMaxJournalBytes = 64 * 1024;

// The journal's file, taken only inside the base: WORK and the journal are files of the shared
// folder, and a link planted there must not have a save or a start read, write or remove a file
// elsewhere.
InsideBase journalInsideBase(const QString &baseFolder, const QString &name)
{
    return ResolveInsideBase(baseFolder, QDir(WorkFolderOf(baseFolder)).dirName() +
                                             QLatin1Char('/') + name + kSuffix);
}

} // namespace

QString PendingWrite::Argument(const QString &key) const
{
    return common::GetKeyValue(line, key);
}

void RegisterPendingFinisher(const QString &name, PendingFinisher finisher)
{
    assert(IsJournalName(name));
    finishers()[name.toUpper()] = std::move(finisher);
}

void UnregisterPendingFinisher(const QString &name)
{
    finishers().erase(name.toUpper());
}

QString PendingJournalPath(const QString &baseFolder, const QString &name)
{
    return QDir(WorkFolderOf(baseFolder)).filePath(name + kSuffix);
}

QString WritePendingJournal(const QString &baseFolder, const QString &name, const QString &line)
{
    const QString work = WorkFolderOf(baseFolder);
    if (!QDir().mkpath(work))
        return QStringLiteral("Не могу создать папку ") + work;
    const InsideBase path = journalInsideBase(baseFolder, name);
    if (!path.ok())
        return DamagedJournalText(PendingJournalPath(baseFolder, name), path.error);
    return WriteFileWhole(path.path, (line + QLatin1Char('\n')).toUtf8());
}

bool ReadPendingJournal(const QString &baseFolder, const QString &name, QString &line,
                        QString &error)
{
    error.clear();
    const InsideBase path = journalInsideBase(baseFolder, name);
    if (!path.ok()) {
        error = DamagedJournalText(PendingJournalPath(baseFolder, name), path.error);
        return false;
    }
    if (!QFileInfo::exists(path.path))
        return false;
    // A journal is one short line of a regular file: a FIFO, a device or anything larger is no
    // journal of this program, and reading it could take all memory or never end.
    QByteArray bytes;
    QString refused;
    if (!common::ReadRegularFile(path.path, kMaxJournalBytes, bytes, refused)) {
        error = QStringLiteral("Не могу прочитать журнал записи %1").arg(path.path);
        return false;
    }
    line = QString::fromUtf8(bytes).trimmed();
    return true;
}

QString RemovePendingJournal(const QString &baseFolder, const QString &name)
{
    const InsideBase path = journalInsideBase(baseFolder, name);
    if (!path.ok())
        return DamagedJournalText(PendingJournalPath(baseFolder, name), path.error);
    return RemoveFileDurably(path.path);
}

void FinishPendingWrites(TDMform &dm)
{
    const QString base = dm.GetCurrentFolder();
    const QDir work(WorkFolderOf(base));
    QStringList report;
    for (const QString &file :
         work.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name)) {
        const QString name = file.chopped(kSuffix.size());
        const auto it = finishers().find(name.toUpper());
        if (!IsJournalName(name) || it == finishers().end()) {
            report << QStringLiteral("Журнал незавершенной записи %1 этой версией программы не "
                                     "завершается.")
                          .arg(work.filePath(file));
            continue;
        }
        PendingWrite w;
        w.name = name;
        QString error;
        if (!ReadPendingJournal(base, name, w.line, error)) {
            if (!error.isEmpty())
                report << error;
            continue; // another workstation finished it meanwhile
        }
        const FinishResult done = it->second(dm, w);
        if (!done.text.isEmpty())
            report << done.text;
    }
    if (!report.isEmpty())
        dm.messenger().InfoBox(nullptr, report.join(QLatin1Char('\n')));
}

} // namespace data
