#include "common/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace common {
namespace {

ResolvedPath failure(const QString &missing, const QString &error)
{
    ResolvedPath r;
    r.missing = missing;
    r.error = error;
    return r;
}

// The entry of `dir` named `name` in any case: the exact name when it exists, else the first
// match of the sorted listing (so the choice does not depend on the file system's order).
QString findEntry(const QString &dir, const QString &name)
{
    if (QFileInfo::exists(dir + QLatin1Char('/') + name))
        return name;
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

} // namespace

ResolvedPath ResolveStoredPath(const QString &base, const QString &stored, PathMode mode)
{
    QString unified = stored;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (unified.size() >= 2 && unified[1] == QLatin1Char(':'))
        return failure(stored,
                       QStringLiteral("Путь «%1» указывает на диск другой системы").arg(stored));

    QString current = unified.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : base;
    if (current.isEmpty())
        current = QStringLiteral(".");
    const QStringList parts = unified.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const bool last = i == parts.size() - 1;
        if (part == QLatin1String("."))
            continue;
        if (!QFileInfo(current).isDir())
            return failure(part, QStringLiteral("«%1» не является папкой").arg(current));
        if (part == QLatin1String("..")) {
            current = QFileInfo(current + QStringLiteral("/..")).absoluteFilePath();
            continue;
        }
        QString found = findEntry(current, part);
        if (found.isEmpty()) {
            if (!(last && mode == PathMode::MayCreateLeaf))
                return failure(part, QStringLiteral("Не найден «%1» в папке «%2» (путь «%3»)")
                                         .arg(part, QDir::toNativeSeparators(current), stored));
            found = part;
        }
        current = QDir::cleanPath(current + QLatin1Char('/') + found);
    }
    ResolvedPath r;
    r.ok = true;
    r.path = current;
    return r;
}

QString PathUnder(const QString &base, const QString &stored)
{
    const ResolvedPath r = ResolveStoredPath(base, stored, PathMode::MayCreateLeaf);
    if (r.ok)
        return r.path;
    QString relative = stored;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(base).filePath(relative);
}

QString StoredPathUnder(const QString &base, const QString &path)
{
    QString folder = base;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    QString unified = path;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty() || unified.size() <= folder.size() ||
        !unified.startsWith(folder, Qt::CaseInsensitive) ||
        (unified[folder.size()] != QLatin1Char('/') && !folder.endsWith(QLatin1Char('/'))))
        return path;
    QString rest = unified.mid(folder.size());
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return rest.isEmpty() ? path : rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString DataRoot()
{
    const QString home = qEnvironmentVariable("MARDIAN_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QDir::homePath() + QStringLiteral("/.local/share/mardian");
}

} // namespace common
