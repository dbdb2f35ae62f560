// Any bytes given to the zip reader as an archive are listed, read and extracted (both layouts)
// into a folder of their own: no crash, nothing written outside that folder, nothing left in it
// after a failed extraction. The same bytes as an entry name: a name the check lets through
// stays inside any folder it is extracted to.
#include "platform/zip_archive.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <unistd.h>

namespace {

const QString &workFolder()
{
    static const QString folder = [] {
        const QString f = QDir::tempPath() + QStringLiteral("/fuzz_zip_%1").arg(::getpid());
        QDir(f).removeRecursively();
        QDir().mkpath(f);
        return f;
    }();
    return folder;
}

QStringList entriesUnder(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    return out;
}

void checkName(const QString &name)
{
    if (!platform::CheckZipEntryName(name).isEmpty())
        return;
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString clean = QDir::cleanPath(QStringLiteral("/base/") + n);
    if (!clean.startsWith(QStringLiteral("/base/")))
        std::abort(); // an accepted name leaves its folder
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            std::abort();
}

void extract(platform::ZipReader &reader, platform::ZipLayout layout)
{
    const QString out = workFolder() + QStringLiteral("/out");
    const bool ok = reader.extractAll(out, layout);
    if (!ok && !entriesUnder(out).isEmpty())
        std::abort(); // a failed extraction left something behind
    // Only the archive and the extraction folder exist: nothing landed beside them.
    for (const QString &e : entriesUnder(workFolder()))
        if (e != QLatin1String("in.zip") && e != QLatin1String("out") &&
            !e.startsWith(QLatin1String("out/")))
            std::abort();
    QDir(out).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkName(QString::fromUtf8(bytes));
    checkName(QString::fromLatin1(bytes));

    const QString archive = workFolder() + QStringLiteral("/in.zip");
    QFile f(archive);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
    f.close();
    for (const QString &password : {QString(), QStringLiteral("пароль")}) {
        platform::ZipReader reader;
        if (!reader.open(archive, password))
            continue;
        for (const platform::ZipEntryInfo &e : reader.entries())
            checkName(e.name);
        for (int i = 0; i < int(reader.entries().size()); ++i) {
            QByteArray content;
            reader.read(i, content);
        }
        extract(reader, platform::ZipLayout::StoredFolders);
        extract(reader, platform::ZipLayout::Flat);
    }
    platform::ZipReader fromMemory;
    fromMemory.openData(bytes);
    return 0;
}
