#include "data/base_files/pending_writes.h"

#include "data/base_files/durable_files.h"
#include "data/data_module.h"

#include "common/key_value.h"
#include "common/messenger.h"

#include <QDir>
#include <QFile>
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
    return WriteFileWhole(PendingJournalPath(baseFolder, name),
                          (line + QLatin1Char('\n')).toUtf8());
}

bool ReadPendingJournal(const QString &baseFolder, const QString &name, QString &line,
                        QString &error)
{
    error.clear();
    QFile f(PendingJournalPath(baseFolder, name));
    if (!f.exists())
        return false;
    // A journal is one short line: anything larger is no journal of this program.
    if (f.size() > 64 * 1024 || !f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не могу прочитать журнал записи %1").arg(f.fileName());
        return false;
    }
    line = QString::fromUtf8(f.readAll()).trimmed();
    return true;
}

QString RemovePendingJournal(const QString &baseFolder, const QString &name)
{
    return RemoveFileDurably(PendingJournalPath(baseFolder, name));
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
