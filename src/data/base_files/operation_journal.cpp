#include "data/base_files/operation_journal.h"

#include "data/base_files/durable_files.h"
#include "data/base_files/step_hook.h"

#include "common/file_routines.h"
#include "common/key_value.h"

#include <QDir>
#include <QFile>

#include <cassert>
#include <map>

namespace data {

namespace {

const QString kSuffix = QStringLiteral(".operation");
// A journal is one line of a few pairs; anything longer is no journal of this program.
constexpr qint64 kMaxJournalBytes = 64 * 1024;

std::map<QString, OperationFinisher> &finishers()
{
    static std::map<QString, OperationFinisher> registry;
    return registry;
}

} // namespace

bool IsJournalName(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    return true;
}

QString OperationRecord::Argument(const QString &key) const
{
    return common::GetKeyValue(line, key);
}

OperationJournal::OperationJournal(QString baseFolder, QString operation)
    : baseFolder_(std::move(baseFolder)), operation_(std::move(operation))
{
    assert(IsJournalName(operation_));
}

void OperationJournal::SetArgument(const QString &key, const QString &value)
{
    assert(IsJournalName(key) &&
           key.compare(QLatin1String("Operation"), Qt::CaseInsensitive) != 0 &&
           key.compare(QLatin1String("Step"), Qt::CaseInsensitive) != 0);
    for (auto &[k, v] : arguments_)
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    arguments_.emplace_back(key, value);
}

QString OperationJournal::LineAfter(const QString &step) const
{
    common::KeyValueWriter w;
    w.add(QStringLiteral("Operation"), operation_);
    w.addQuoted(QStringLiteral("Step"), step);
    for (const auto &[k, v] : arguments_)
        w.addQuoted(k, v);
    return w.line();
}

QString OperationJournal::Path() const
{
    return OperationJournalPath(baseFolder_, operation_);
}

QString OperationJournal::Pass(const QString &step)
{
    const QString error = WriteOperationLine(baseFolder_, operation_, LineAfter(step));
    if (error.isEmpty())
        PassStep(operation_ + QStringLiteral(": ") + step);
    return error;
}

QString OperationJournal::Finish()
{
    return RemoveFileDurably(Path());
}

QString OperationJournalPath(const QString &baseFolder, const QString &operation)
{
    return QDir(WorkFolderOf(baseFolder)).filePath(operation + kSuffix);
}

QString WriteOperationLine(const QString &baseFolder, const QString &operation, const QString &line)
{
    const QString work = WorkFolderOf(baseFolder);
    if (!QDir().mkpath(work))
        return QStringLiteral("Не могу создать папку ") + work;
    return WriteFileWhole(OperationJournalPath(baseFolder, operation),
                          (line + QLatin1Char('\n')).toUtf8());
}

bool ReadOperationJournals(const QString &baseFolder, std::vector<OperationRecord> &out,
                           QString &error)
{
    out.clear();
    const QDir work(WorkFolderOf(baseFolder));
    const QStringList names =
        work.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = work.filePath(name);
        QByteArray bytes;
        QString why;
        if (!common::ReadRegularFile(path, kMaxJournalBytes, bytes, why)) {
            error = QStringLiteral("Не могу прочитать журнал операции %1: %2").arg(path, why);
            return false;
        }
        OperationRecord r;
        r.line = QString::fromUtf8(bytes).trimmed();
        r.operation = common::GetKeyValue(r.line, QStringLiteral("Operation"));
        r.step = common::GetKeyValue(r.line, QStringLiteral("Step"));
        if (!IsJournalName(r.operation)) {
            error = QStringLiteral("Журнал операции %1 поврежден").arg(path);
            return false;
        }
        out.push_back(r);
    }
    return true;
}

void RegisterOperationFinisher(const QString &operation, OperationFinisher finisher)
{
    assert(IsJournalName(operation));
    finishers()[operation.toUpper()] = std::move(finisher);
}

void UnregisterOperationFinisher(const QString &operation)
{
    finishers().erase(operation.toUpper());
}

const OperationFinisher *FindOperationFinisher(const QString &operation)
{
    const auto it = finishers().find(operation.toUpper());
    return it == finishers().end() ? nullptr : &it->second;
}

} // namespace data
