#include "payroll/archive/archive_shape.h"

#include "common/paths.h"
#include "data/base_files/base_lock.h"
#include "data/table_swap.h"

#include <QDir>
#include <QFileInfo>

namespace payroll {

std::vector<platform::ZipMask> BaseTableMasks()
{
    const QStringList leftovers = data::SwapLeftoverMasks();
    return {{QStringLiteral("dbf\\*.dbf"), false, leftovers},
            {QStringLiteral("dbf\\*.fpt"), false, leftovers}};
}

std::vector<platform::ZipMask> BaseArchiveMasks(const QString &lastMonth)
{
    // Templates and icons kept in sub-folders are part of the base as much as the others.
    std::vector<platform::ZipMask> masks = BaseTableMasks();
    masks.insert(masks.end(), {
                                  {QStringLiteral("dbfp\\*.dbf"), false},
                                  {QStringLiteral("dbfp\\*.txt"), false},
                                  {QStringLiteral("Sablon\\*.*"), true},
                                  {QStringLiteral("ico\\*.*"), true},
                              });
    if (!lastMonth.isEmpty()) {
        masks.push_back({ClosingArchiveOf(lastMonth), false});
        masks.push_back({QStringLiteral("ARC\\") + lastMonth + QStringLiteral("_*.zip"), false});
    }
    return masks;
}

QString DefaultArchiveName(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zip");
}

bool IsArchiveName(const QString &name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20)
            return false;
    return name.size() > 4 && name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) &&
           !name.trimmed().startsWith(QLatin1Char('.'));
}

QString ClosingArchiveOf(const QString &month)
{
    return QStringLiteral("ARC\\") + month + QStringLiteral(".zip");
}

bool HasClosingArchive(const QString &baseFolder, const QString &month)
{
    const std::vector<platform::ZipMask> masks = BaseArchiveMasks(month);
    return !platform::MatchZipMasks(baseFolder, {masks.end() - 2, masks.end()}).isEmpty();
}

namespace {

// The first folder of a stored name, and the rest.
QStringList partsOf(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool is(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

EntryUse UseOfEntry(const QString &name)
{
    const QStringList parts = partsOf(name);
    if (parts.isEmpty() || name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
        return EntryUse::Skip;
    // WORK holds the journals of the operation in hand (the restore's own among them), BACK its
    // staging folder, and the lock file says who is in the base: none may come from an archive.
    if (parts.size() > 1 && (is(parts.first(), "WORK") || is(parts.first(), "BACK")))
        return EntryUse::Refuse;
    if (parts.size() == 1 &&
        parts.first().compare(data::BaseLock::FileName(), Qt::CaseInsensitive) == 0)
        return EntryUse::Refuse;
    // An index made elsewhere may not match the table it stands beside; ours are rebuilt.
    if (QFileInfo(parts.last()).suffix().compare(QLatin1String("cdx"), Qt::CaseInsensitive) == 0)
        return EntryUse::Skip;
    return EntryUse::Restore;
}

bool HoldsBaseSettings(const QStringList &entryNames)
{
    for (const QString &name : entryNames) {
        const QStringList parts = partsOf(name);
        if (parts.size() == 2 && is(parts[0], "dbf") && is(parts[1], "ZSETUP.DBF"))
            return true;
    }
    return false;
}

} // namespace payroll
