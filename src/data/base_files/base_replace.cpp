// The all-or-nothing replace of several files of a base and its recovery.
#include "data/base_files/base_replace.h"

#include "data/base_files/base_bounds.h"
#include "data/base_files/durable_files.h"
#include "data/base_files/operation_journal.h"
#include "data/base_files/step_hook.h"
#include "data/index_tags.h"

#include "common/file_routines.h"
#include "common/key_value.h"
#include "common/paths.h"
#include "common/progress_sink.h"
#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/file_io.h"
#include "xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

const QString kNew = QStringLiteral(".new");
// A journal names each file of one replacement on a line; a base has far fewer files than this
// takes, so a larger one is no journal of this program.
constexpr qint64 kMaxJournalBytes = qint64(16) << 20;

// One step of the journal. Paths are relative to the base folder, with '/', in the case the
// files have on disk.
struct Step
{
    enum class Kind
    {
        Keep,      // <keep>.new (the old file, linked) gets the name <keep>
        Rename,    // <file>.new (the staged copy) is renamed over <file>
        Delete,    // <file> (an index the next open rebuilds) is deleted
        Reindex,   // <file> (a table) gets its index rebuilt from its own tags
        Operation, // the operation's journal <operation> is written with <line>
    };
    Kind kind;
    QString file;
    QString keep;      // Keep
    QString staged;    // Rename, while preparing only: the file the copy is made from
    QString operation; // Operation
    QString line;      // Operation
};

struct Journal
{
    bool prepared = false;
    std::vector<Step> steps;
};

const char *kindName(Step::Kind kind)
{
    switch (kind) {
    case Step::Kind::Keep:
        return "keep";
    case Step::Kind::Rename:
        return "rename";
    case Step::Kind::Delete:
        return "delete";
    case Step::Kind::Reindex:
        return "reindex";
    case Step::Kind::Operation:
        return "operation";
    }
    return "";
}

QString journalText(const Journal &j)
{
    QString text = common::KeyValueWriter()
                       .add(QStringLiteral("Journal"), QStringLiteral("replace"))
                       .add(QStringLiteral("State"),
                            j.prepared ? QStringLiteral("prepared") : QStringLiteral("preparing"))
                       .line() +
                   QLatin1Char('\n');
    for (const Step &s : j.steps) {
        common::KeyValueWriter w;
        w.add(QStringLiteral("Step"), QString::fromLatin1(kindName(s.kind)));
        if (s.kind == Step::Kind::Operation)
            w.add(QStringLiteral("Operation"), s.operation)
                .addQuoted(QStringLiteral("Line"), s.line);
        else
            w.addQuoted(QStringLiteral("File"), s.file);
        if (s.kind == Step::Kind::Keep)
            w.addQuoted(QStringLiteral("Keep"), s.keep);
        text += w.line() + QLatin1Char('\n');
    }
    return text;
}

// A path of the journal must stay inside the base: relative, without "." or "..".
bool insideBase(const QString &relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return false;
    for (const QString &part : relative.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// Reads a journal back; false when it is damaged (then nothing of it is carried out). Where its
// paths lead is checked on disk afterwards (stepOutsideBase).
bool parseJournal(const QString &text, Journal &j)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() ||
        common::GetKeyValue(lines[0], QStringLiteral("Journal")) != QLatin1String("replace"))
        return false;
    const QString state = common::GetKeyValue(lines[0], QStringLiteral("State"));
    if (state != QLatin1String("prepared") && state != QLatin1String("preparing"))
        return false;
    j.prepared = state == QLatin1String("prepared");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString kind = common::GetKeyValue(lines[i], QStringLiteral("Step"));
        Step s{Step::Kind::Rename, {}, {}, {}, {}, {}};
        bool known = false;
        for (Step::Kind k : {Step::Kind::Keep, Step::Kind::Rename, Step::Kind::Delete,
                             Step::Kind::Reindex, Step::Kind::Operation})
            if (kind == QLatin1String(kindName(k))) {
                s.kind = k;
                known = true;
            }
        if (!known)
            return false;
        if (s.kind == Step::Kind::Operation) {
            s.operation = common::GetKeyValue(lines[i], QStringLiteral("Operation"));
            s.line = common::GetKeyValue(lines[i], QStringLiteral("Line"));
            if (s.operation.isEmpty() || s.line.isEmpty())
                return false;
        } else {
            s.file = common::GetKeyValue(lines[i], QStringLiteral("File"));
        }
        if (s.kind == Step::Kind::Keep) {
            s.keep = common::GetKeyValue(lines[i], QStringLiteral("Keep"));
        }
        j.steps.push_back(s);
    }
    return true;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

class Files
{
public:
    explicit Files(QString base) : base_(std::move(base)) {}

    QString abs(const QString &relative) const { return QDir(base_).filePath(relative); }
    QByteArray name(const QString &relative) const { return QFile::encodeName(abs(relative)); }
    bool exists(const QString &relative) const
    {
        struct stat st;
        return ::lstat(name(relative).constData(), &st) == 0;
    }
    const QString &base() const { return base_; }

private:
    QString base_;
};

// The old file under a second name: a hard link where the file system has them, else a copy.
QString linkOrCopy(const QString &from, const QString &to)
{
    ::unlink(QFile::encodeName(to).constData());
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_CLOEXEC);
        const int rc = fd >= 0 && ::fsync(fd) == 0 ? 0 : errno;
        if (fd >= 0)
            ::close(fd);
        if (rc != 0)
            return QStringLiteral("Не могу записать файл %1: %2").arg(to, systemError(rc));
        return {};
    }
    return CopyFileDurably(from, to);
}

// Rebuilds the index of a table that the data module has no tag list for from the tags its
// index file defines. A tag that no longer fits the new rows cannot be kept: the index is then
// dropped with a warning, so the table opens without it rather than with a stale one. Failures
// that may pass (the disk, a lock) keep the journal.
QString reindexTable(const Files &files, const QString &relative, QStringList &warnings)
{
    QString path = files.abs(relative);
    path.chop(QFileInfo(path).suffix().size() + 1); // the engine opens <name>.cdx beside it
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = path.toStdString();
    o.exclusive = true;
    try {
        std::unique_ptr<xbase::Table> t = env.open(o);
        if (t->hasIndex())
            t->reindex();
        t->close();
        return {};
    } catch (const xbase::Error &e) {
        switch (e.code) {
        case xbase::ErrorCode::Io:
        case xbase::ErrorCode::AccessDenied:
        case xbase::ErrorCode::SharingViolation:
        case xbase::ErrorCode::LockConflict:
        case xbase::ErrorCode::Busy:
        case xbase::ErrorCode::FileNotFound:
            return QString::fromStdString(e.what());
        default:
            break;
        }
        const QString index =
            QString::fromStdString(xbase::resolvePath(path.toStdString() + ".cdx"));
        ::unlink(QFile::encodeName(index).constData());
        warnings << QStringLiteral("Индекс таблицы %1 не удалось перестроить (%2); индексный "
                                   "файл удален, таблица открывается без него.")
                        .arg(relative, QString::fromStdString(e.what()));
        return {};
    }
}

QString renameIfThere(const Files &files, const QString &fromRelative, const QString &toRelative)
{
    if (!files.exists(fromRelative))
        return {}; // renamed before a crash
    if (::rename(files.name(fromRelative).constData(), files.name(toRelative).constData()) != 0)
        return QStringLiteral("Не могу заменить файл %1: %2")
            .arg(files.abs(toRelative), systemError(errno));
    return {};
}

QString stepName(const Step &s)
{
    return QString::fromLatin1(kindName(s.kind)) + QLatin1Char(' ') +
           (s.kind == Step::Kind::Keep        ? s.keep
            : s.kind == Step::Kind::Operation ? s.operation
                                              : s.file);
}

// The folders whose entries the steps change.
QSet<QString> touchedFolders(const Files &files, const std::vector<Step> &steps)
{
    QSet<QString> folders;
    for (const Step &s : steps) {
        if (s.kind == Step::Kind::Operation)
            continue;
        folders.insert(
            QFileInfo(files.abs(s.kind == Step::Kind::Keep ? s.keep : s.file)).absolutePath());
    }
    return folders;
}

QString syncFolders(const QSet<QString> &folders)
{
    for (const QString &f : folders)
        if (QString e = SyncFolder(f); !e.isEmpty())
            return e;
    return {};
}

// Carries out every step of a prepared journal; each may have been done before a crash.
QString applySteps(const Files &files, const std::vector<Step> &steps, QStringList &warnings,
                   common::ProgressSink *progress, int &position)
{
    for (const Step &s : steps) {
        QString error;
        switch (s.kind) {
        case Step::Kind::Keep:
            error = renameIfThere(files, s.keep + kNew, s.keep);
            break;
        case Step::Kind::Rename:
            error = renameIfThere(files, s.file + kNew, s.file);
            break;
        case Step::Kind::Delete:
            if (::unlink(files.name(s.file).constData()) != 0 && errno != ENOENT)
                error = QStringLiteral("Не могу удалить файл %1: %2")
                            .arg(files.abs(s.file), systemError(errno));
            break;
        case Step::Kind::Reindex:
            error = reindexTable(files, s.file, warnings);
            break;
        case Step::Kind::Operation:
            error = WriteOperationLine(files.base(), s.operation, s.line);
            break;
        }
        if (!error.isEmpty())
            return error;
        if (progress)
            progress->setPosition(++position);
        PassStep(stepName(s));
    }
    if (QString e = syncFolders(touchedFolders(files, steps)); !e.isEmpty())
        return e;
    PassStep(QStringLiteral("finished"));
    return {};
}

// Removes what the preparation made: the .new files and the journal. The base is as before.
void undoPreparation(const Files &files, const std::vector<Step> &steps)
{
    for (const Step &s : steps) {
        if (s.kind == Step::Kind::Keep)
            ::unlink(files.name(s.keep + kNew).constData());
        else if (s.kind == Step::Kind::Rename)
            ::unlink(files.name(s.file + kNew).constData());
    }
    syncFolders(touchedFolders(files, steps));
    RemoveFileDurably(ReplaceJournalPath(files.base()));
}

// Every file a step touches, on disk, lies inside the base; the first that does not, refused.
QString stepOutsideBase(const QString &base, const Step &s)
{
    if (s.kind == Step::Kind::Operation)
        return IsJournalName(s.operation)
                   ? QString()
                   : QStringLiteral("недопустимое имя операции «%1»").arg(s.operation);
    QStringList paths{s.file, s.file + kNew};
    if (s.kind == Step::Kind::Keep)
        paths << s.keep << s.keep + kNew;
    if (s.kind == Step::Kind::Reindex)
        paths << QFileInfo(s.file).path() + QLatin1Char('/') +
                     QFileInfo(s.file).completeBaseName() + QStringLiteral(".cdx");
    for (const QString &p : paths)
        if (const InsideBase r = ResolveInsideBase(base, p); !r.ok())
            return r.error;
    return {};
}

QString readJournal(const QString &base, const QString &path, Journal &j, bool &found)
{
    found = QFileInfo::exists(path);
    if (!found)
        return {};
    QByteArray bytes;
    QString why;
    if (!common::ReadRegularFile(path, kMaxJournalBytes, bytes, why))
        return QStringLiteral("Не могу прочитать журнал замены файлов %1: %2").arg(path, why);
    if (!parseJournal(QString::fromUtf8(bytes), j))
        return DamagedJournalText(path, QStringLiteral("его записи не читаются"));
    // Nothing of a journal is carried out when one of its steps reaches outside the base.
    if (const InsideBase work = ResolveInsideBase(base, QFileInfo(path).dir().dirName());
        !work.ok())
        return DamagedJournalText(path, work.error);
    for (const Step &s : j.steps)
        if (const QString e = stepOutsideBase(base, s); !e.isEmpty())
            return DamagedJournalText(path, e);
    return {};
}

// The index files beside a table: <name>.cdx in any case of letters.
QStringList indexFilesOf(const Files &files, const QString &tableRelative)
{
    const QFileInfo table(files.abs(tableRelative));
    const QString folder = QFileInfo(tableRelative).path();
    QStringList out;
    const QStringList entries = table.dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries) {
        const QFileInfo i(e);
        if (i.suffix().compare(QLatin1String("cdx"), Qt::CaseInsensitive) == 0 &&
            i.completeBaseName().compare(table.completeBaseName(), Qt::CaseInsensitive) == 0)
            out << (folder == QLatin1String(".") ? e : folder + QLatin1Char('/') + e);
    }
    return out;
}

// Whether the data module opens this table with its own tag list (and so rebuilds a missing
// index with those tags): a listed table of DBF or KLADR.
bool hasListedTags(const QString &tableRelative)
{
    const QStringList parts = tableRelative.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return false;
    if (parts[0].compare(QLatin1String("DBF"), Qt::CaseInsensitive) != 0 &&
        parts[0].compare(QLatin1String("KLADR"), Qt::CaseInsensitive) != 0)
        return false;
    return FindTableTags(parts[1]) != nullptr;
}

} // namespace

QString ReplaceJournalPath(const QString &baseFolder)
{
    return QDir(WorkFolderOf(baseFolder)).filePath(QStringLiteral("replace.journal"));
}

BaseReplace::BaseReplace(QString baseFolder) : baseFolder_(std::move(baseFolder)) {}

void BaseReplace::Replace(const QString &staged, const QString &target)
{
    replace_.push_back({staged, target});
}

void BaseReplace::Keep(const QString &target, const QString &keepAs)
{
    keep_.push_back({target, keepAs});
}

void BaseReplace::RecordStep(const OperationJournal &journal, const QString &step)
{
    operation_ = journal.Operation();
    operationLine_ = journal.LineAfter(step);
}

namespace {

// Resolves a target under the base without regard to case; folders that are missing are made
// (and listed in `made`). The relative path as on disk, or empty with `error` set.
QString resolveTarget(const QString &base, const QString &target, QStringList &made, QString &error)
{
    QStringList parts = QString(target)
                            .replace(QLatin1Char('\\'), QLatin1Char('/'))
                            .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || !insideBase(parts.join(QLatin1Char('/')))) {
        error = QStringLiteral("Недопустимое имя файла базы %1").arg(target);
        return {};
    }
    const QString leaf = parts.takeLast();
    QString relative;
    for (const QString &p : parts) {
        const QString folder = relative.isEmpty() ? base : QDir(base).filePath(relative);
        const common::ResolvedPath r = common::ResolveStoredPath(folder, p);
        QString found = r.ok ? QFileInfo(r.path).fileName() : p;
        if (!r.ok) {
            if (!QDir(folder).mkdir(p)) {
                error = QStringLiteral("Не могу создать папку %1").arg(QDir(folder).filePath(p));
                return {};
            }
            made << QDir(folder).filePath(p);
        }
        relative += found + QLatin1Char('/');
    }
    const QString folder = relative.isEmpty() ? base : QDir(base).filePath(relative);
    const common::ResolvedPath r =
        common::ResolveStoredPath(folder, leaf, common::PathMode::MayCreateLeaf);
    return relative + (r.ok ? QFileInfo(r.path).fileName() : leaf);
}

} // namespace

ReplaceOutcome BaseReplace::Run(common::ProgressSink *progress)
{
    const Files files(baseFolder_);
    ReplaceOutcome outcome;
    QStringList madeFolders;
    const auto refuse = [&](const QString &why) {
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it)
            QDir().rmdir(*it);
        outcome.state = ReplaceOutcome::State::NothingChanged;
        outcome.error = why + QStringLiteral("\nБаза не изменена.");
        return outcome;
    };
    if (QFileInfo::exists(ReplaceJournalPath(baseFolder_)))
        return refuse(QStringLiteral("Прежняя замена файлов базы не завершена"));

    // The plan: every step, with targets as they are on disk.
    Journal journal;
    QString error;
    QSet<QString> seen;
    for (const Pair &k : keep_) {
        const common::ResolvedPath from = common::ResolveStoredPath(baseFolder_, k.from);
        if (!from.ok)
            return refuse(QStringLiteral("Не нахожу файл %1").arg(files.abs(k.from)));
        const QString keep = resolveTarget(baseFolder_, k.to, madeFolders, error);
        if (keep.isEmpty())
            return refuse(error);
        journal.steps.push_back(
            {Step::Kind::Keep, QDir(baseFolder_).relativeFilePath(from.path), keep, {}, {}, {}});
        seen.insert(keep.toCaseFolded());
    }
    std::vector<QString> tables;
    for (const Pair &r : replace_) {
        if (!QFileInfo(r.from).isFile())
            return refuse(QStringLiteral("Не нахожу файл %1").arg(r.from));
        const QString target = resolveTarget(baseFolder_, r.to, madeFolders, error);
        if (target.isEmpty())
            return refuse(error);
        // A link in the base would carry the new file elsewhere; the journal would be refused.
        if (const QString e =
                stepOutsideBase(baseFolder_, {Step::Kind::Rename, target, {}, {}, {}, {}});
            !e.isEmpty())
            return refuse(QStringLiteral("Недопустимое имя файла базы %1: %2").arg(r.to, e));
        if (seen.contains(target.toCaseFolded()))
            return refuse(QStringLiteral("Файл %1 заменяется дважды").arg(files.abs(target)));
        seen.insert(target.toCaseFolded());
        journal.steps.push_back({Step::Kind::Rename, target, {}, r.from, {}, {}});
        if (QFileInfo(target).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
            tables.push_back(target);
    }
    for (const QString &table : tables) {
        const QStringList indexes = indexFilesOf(files, table);
        if (hasListedTags(table)) {
            for (const QString &index : indexes)
                journal.steps.push_back({Step::Kind::Delete, index, {}, {}, {}, {}});
        } else if (!indexes.isEmpty()) {
            journal.steps.push_back({Step::Kind::Reindex, table, {}, {}, {}, {}});
        }
    }
    if (!operation_.isEmpty())
        journal.steps.push_back({Step::Kind::Operation, {}, {}, {}, operation_, operationLine_});

    // Preparing: nothing of the base changes, and whatever is made here is listed first.
    const QString journalPath = ReplaceJournalPath(baseFolder_);
    if (!QDir().mkpath(QFileInfo(journalPath).path()))
        return refuse(
            QStringLiteral("Не могу создать папку %1").arg(QFileInfo(journalPath).path()));
    if (QString e = WriteFileWhole(journalPath, journalText(journal).toUtf8()); !e.isEmpty())
        return refuse(e);
    int position = 0;
    if (progress) {
        progress->begin(QStringLiteral("Замена файлов базы"),
                        QStringLiteral("Копирование файлов..."));
        progress->setMaximum(int(journal.steps.size() + replace_.size() + keep_.size()));
    }
    const auto endProgress = [progress] {
        if (progress)
            progress->end();
    };
    for (const Step &s : journal.steps) {
        if (s.kind == Step::Kind::Keep)
            error = linkOrCopy(files.abs(s.file), files.abs(s.keep + kNew));
        else if (s.kind == Step::Kind::Rename)
            error = CopyFileDurably(s.staged, files.abs(s.file + kNew));
        else
            continue;
        if (error.isEmpty()) {
            if (progress)
                progress->setPosition(++position);
            PassStep(QStringLiteral("copy ") + (s.kind == Step::Kind::Keep ? s.keep : s.file));
        }
        if (!error.isEmpty()) {
            undoPreparation(files, journal.steps);
            endProgress();
            return refuse(QStringLiteral("Не могу подготовить замену файлов базы: ") + error);
        }
    }
    journal.prepared = true;
    error = syncFolders(touchedFolders(files, journal.steps));
    if (error.isEmpty())
        error = WriteFileWhole(journalPath, journalText(journal).toUtf8());
    if (!error.isEmpty()) {
        undoPreparation(files, journal.steps);
        endProgress();
        return refuse(QStringLiteral("Не могу подготовить замену файлов базы: ") + error);
    }
    PassStep(QStringLiteral("prepared"));

    // From here on the replace only goes forwards; a failure leaves the journal for the start.
    error = applySteps(files, journal.steps, outcome.warnings, progress, position);
    if (error.isEmpty())
        error = RemoveFileDurably(journalPath);
    endProgress();
    if (!error.isEmpty()) {
        outcome.state = ReplaceOutcome::State::Interrupted;
        outcome.error = QStringLiteral("Замена файлов базы прервана: %1\nОна будет завершена при "
                                       "следующем запуске программы.")
                            .arg(error);
    }
    return outcome;
}

ReplaceRecovery FinishInterruptedReplace(const QString &baseFolder)
{
    ReplaceRecovery r;
    const Files files(baseFolder);
    const QString path = ReplaceJournalPath(baseFolder);
    ::unlink(QFile::encodeName(path + QStringLiteral(".tmp")).constData()); // never took its name
    Journal journal;
    bool found = false;
    r.error = readJournal(baseFolder, path, journal, found);
    if (!found)
        return r;
    if (!r.error.isEmpty()) {
        r.state = ReplaceRecovery::State::Failed;
        return r;
    }
    if (!journal.prepared) {
        undoPreparation(files, journal.steps);
        r.state = ReplaceRecovery::State::RolledBack;
        return r;
    }
    int position = 0;
    r.error = applySteps(files, journal.steps, r.warnings, nullptr, position);
    if (r.error.isEmpty())
        r.error = RemoveFileDurably(path);
    if (!r.error.isEmpty()) {
        r.state = ReplaceRecovery::State::Failed;
        return r;
    }
    r.state = ReplaceRecovery::State::Finished;
    for (const Step &s : journal.steps)
        r.files += s.kind == Step::Kind::Rename ? 1 : 0;
    return r;
}

} // namespace data
