// The base list and the first start.
#include "data/base_list.h"

#include "common/paths.h"
#include "common/text_routines.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace data {

namespace {

const QString kListFolder = QStringLiteral("COMMONDB\\");
const QString kListName = QStringLiteral("SETUP");

OpenRequest listRequest()
{
    OpenRequest r;
    r.folder = kListFolder;
    r.name = kListName;
    r.oem = false; // the list is kept in the Windows code page
    return r;
}

// A folder as the list stores it: absolute, with the separator at the end.
QString withTrailingSeparator(const QString &folder)
{
    QString f = QDir::cleanPath(QDir(folder).absolutePath());
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

bool samePath(const QString &a, const QString &b)
{
    return !a.trimmed().isEmpty() && !b.trimmed().isEmpty() &&
           withTrailingSeparator(a.trimmed()) == withTrailingSeparator(b.trimmed());
}

bool isAbsoluteStored(const QString &path)
{
    const bool driveLetter = path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter();
    return QDir::isAbsolutePath(path) || driveLetter;
}

// The existing folder under `root` whatever the case of its name, else the name as given.
QString folderUnder(const QString &root, const QString &name)
{
    const common::ResolvedPath r = common::ResolveStoredPath(root, name);
    return r.ok ? r.path : QDir(root).filePath(name);
}

QString text(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i >= 0 ? QString::fromStdString(t.text(i)).trimmed() : QString();
}

void setText(xbase::Table &t, const char *field, const QString &value)
{
    const int i = t.fieldIndex(field);
    if (i >= 0)
        t.setText(i, value.toStdString());
}

void appendDefaultEntry(xbase::Table &list, const QString &programFolder)
{
    list.append();
    setText(list, "ID", QStringLiteral("1"));
    setText(list, "NAME", QStringLiteral("Информационная база #1"));
    setText(list, "PATH", StoredBasePath(programFolder, programFolder));
    setText(list, "FLAGS", DefaultBaseListFlags());
    list.post();
}

// The default entry of an empty list, and the program folder in place of the read-only base
// the only entry may point at.
void fillList(xbase::Table &list, const QString &programFolder, const QString &distributedBase)
{
    if (list.countRows() == 0) {
        appendDefaultEntry(list, programFolder);
        return;
    }
    list.goTop();
    if (list.countRows() == 1 &&
        samePath(BaseFolderOf(text(list, "PATH"), programFolder), distributedBase)) {
        list.edit();
        setText(list, "PATH", StoredBasePath(programFolder, programFolder));
        list.post();
    }
}

} // namespace

QString StoredBasePath(const QString &folder, const QString &dataRoot)
{
    QString f = folder.trimmed();
    if (f.isEmpty())
        return f;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!isAbsoluteStored(f))
        f = QDir(dataRoot).filePath(f);
    if (!f.contains(QLatin1Char(':'))) {
        const QString root = withTrailingSeparator(dataRoot);
        const QString absolute = withTrailingSeparator(f);
        if (absolute == root)
            return QStringLiteral("./");
        if (absolute.startsWith(root))
            return absolute.mid(root.size());
        return absolute;
    }
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

QString BaseFolderOf(const QString &stored, const QString &dataRoot)
{
    QString f = stored.trimmed();
    if (f.isEmpty())
        return f;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!isAbsoluteStored(f))
        f = QDir::cleanPath(QDir(dataRoot).filePath(f));
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

bool CreateBaseList(TDMform &dm)
{
    const QString folder = folderUnder(dm.ProgramFolder(), QStringLiteral("COMMONDB"));
    if (!QDir().mkpath(folder)) {
        dm.messenger().ErrorBox(nullptr, QStringLiteral("Не могу создать папку ") + folder);
        return false;
    }
    dm.CloseTable(dm.TableWork);
    return dm.CreateDBF(QDir(folder).filePath(kListName + QStringLiteral(".DBF")), dm.TableWork,
                        BaseListFields(), false);
}

UpgradeStatus UpgradeBaseList(TDMform &dm, TableObject &table)
{
    return CheckTableStructure(dm, table, listRequest(), BaseListFields());
}

BaseListState PrepareBaseList(TDMform &dm, const QString &distributedBase)
{
    BaseListState state;
    const QString folder = folderUnder(dm.ProgramFolder(), QStringLiteral("COMMONDB"));
    const common::ResolvedPath list =
        common::ResolveStoredPath(folder, kListName + QStringLiteral(".DBF"));
    if (!(list.ok && QFileInfo(list.path).isFile()) && !CreateBaseList(dm))
        return state;
    TableObject &table = dm.TableWork;
    dm.CloseTable(table);
    const UpgradeStatus status = UpgradeBaseList(dm, table);
    if (status == UpgradeStatus::Refused || status == UpgradeStatus::Failed || !table.isOpen()) {
        dm.CloseTable(table);
        return state;
    }
    try {
        xbase::Table &t = *table.get();
        fillList(t, dm.ProgramFolder(), distributedBase);
        t.goTop();
        state.askBaseAtStart = common::TextToBool(text(t, "FLAGS").left(1));
        state.firstPath = BaseFolderOf(text(t, "PATH"), dm.ProgramFolder());
        state.ok = true;
    } catch (const xbase::Error &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    dm.CloseTable(table);
    dm.AskBaseAtStart = state.askBaseAtStart;
    return state;
}

bool CreateWorkFolders(const QString &baseFolder, common::Messenger &messenger)
{
    for (const char *name : {"WORK", "ARC", "TXT", "KLADR", "STAJ", "XML", "BACK"}) {
        const QString folder = folderUnder(baseFolder, QLatin1String(name));
        if (!QDir().mkpath(folder)) {
            messenger.ErrorBox(nullptr, QStringLiteral("Не могу создать папку ") + folder);
            return false;
        }
    }
    return true;
}

QString DistributedBaseFolder(const QString &executableFolder)
{
    return QDir::cleanPath(executableFolder + QStringLiteral("/../share/mardian/base"));
}

bool HasBase(const QString &folder)
{
    const common::ResolvedPath r =
        common::ResolveStoredPath(folder, QStringLiteral("DBF/ZSETUP.DBF"));
    return r.ok && QFileInfo(r.path).isFile();
}

namespace {

// Copies one file under a scratch name and renames it into place, so that a file that exists
// in the data root is always whole. The copy is writable whatever the source's rights.
bool copyFile(const QString &from, const QString &to, QString &error)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part) ||
        !QFile::setPermissions(part,
                               QFile::permissions(part) | QFile::WriteOwner | QFile::ReadOwner) ||
        !QFile::rename(part, to)) {
        QFile::remove(part);
        error = QStringLiteral("Не могу скопировать файл %1 в %2").arg(from, to);
        return false;
    }
    return true;
}

// Copies the files of `from` into `to` that `to` lacks.
bool copyMissing(const QString &from, const QString &to, QString &error)
{
    if (!QDir().mkpath(to)) {
        error = QStringLiteral("Не могу создать папку ") + to;
        return false;
    }
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo source(it.next());
        const QString target = QDir(to).filePath(source.fileName());
        if (source.isDir()) {
            if (!copyMissing(source.filePath(), target, error))
                return false;
        } else if (!QFileInfo::exists(target) && !copyFile(source.filePath(), target, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

InstallResult InstallEmptyBase(const QString &dataRoot, const QString &emptyBase)
{
    InstallResult result;
    if (!QDir().mkpath(dataRoot)) {
        result.error = QStringLiteral("Не могу создать папку ") + dataRoot;
        return result;
    }
    if (HasBase(dataRoot)) {
        result.ok = true;
        return result;
    }
    if (!HasBase(emptyBase)) {
        result.error = QStringLiteral("Не нахожу пустую информационную базу в папке ") + emptyBase;
        return result;
    }
    const QDir source(emptyBase);
    QString dbfFolder;
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        if (name.compare(QLatin1String("COMMONDB"), Qt::CaseInsensitive) == 0)
            continue;
        if (name.compare(QLatin1String("DBF"), Qt::CaseInsensitive) == 0) {
            dbfFolder = name;
            continue;
        }
        const QString target = QDir(dataRoot).filePath(name);
        const bool done = entry.isDir() ? copyMissing(entry.filePath(), target, result.error)
                                        : QFileInfo::exists(target) ||
                                              copyFile(entry.filePath(), target, result.error);
        if (!done)
            return result;
    }
    // The tables last, under a scratch name: the data root has a base only once all are there.
    const QString scratch = QDir(dataRoot).filePath(QStringLiteral(".DBF.part"));
    QDir(scratch).removeRecursively();
    const QString target = folderUnder(dataRoot, QStringLiteral("DBF"));
    if (!copyMissing(source.filePath(dbfFolder), QFileInfo::exists(target) ? target : scratch,
                     result.error))
        return result;
    if (!QFileInfo::exists(target) && !QDir().rename(scratch, target)) {
        result.error = QStringLiteral("Не могу создать папку ") + target;
        return result;
    }
    result.ok = true;
    result.copied = true;
    return result;
}

} // namespace data
