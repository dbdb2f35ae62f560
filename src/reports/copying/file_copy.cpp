/*
 * Gathers the files a run produced and copies them into one folder. FilesToCopy lists the
 * program's files and the opened tables, each table with its memo and index files; CopyFilesTo
 * copies path by path and collects the results in a CopyOutcome. CopyFilesLogic ties these
 * together for the dialog: it proposes a folder, checks the typed one, starts the copying and
 * reports the result through the messenger.
 */
#include "reports/copying/file_copy.h"

#include "common/messenger.h"
#include "data/base_files/durable_files.h"
#include "data/data_module.h"
#include "lang/stdlib/stdlib_files.h"

#include <QDir>
#include <QFileInfo>

namespace reports {

namespace {

// The memo and index files beside a table, as they are spelled on disk (case ignored).
QStringList tableCompanions(const QString &tablePath)
{
    const QFileInfo table(tablePath);
    QStringList out;
    const QDir folder = table.absoluteDir();
    const QString stem = table.completeBaseName();
    for (const char *ext : {"fpt", "cdx"}) {
        const QString wanted = stem + QLatin1Char('.') + QLatin1String(ext);
        // Tries the exact lower-case extension first; only if that is missing is the folder
        // scanned ignoring case, so for Base.dbf a Base.FPT is found too. At most one file is
        // taken for each extension.
        const QStringList found =
            folder.entryList({wanted}, QDir::Files | QDir::CaseSensitive | QDir::Hidden);
        if (!found.isEmpty()) {
            out << folder.filePath(found.first());
            continue;
        }
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                out << folder.filePath(name);
                break;
            }
    }
    return out;
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    // canonicalFilePath is empty for a missing file, so without this test a missing source and a
    // missing destination would compare as the same file.
    if (!fb.exists())
        return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

std::vector<FileToCopy> FilesToCopy(const data::TDMform &dm)
{
    std::vector<FileToCopy> out;
    for (const QString &path : lang::programFiles().paths())
        out.push_back({QFileInfo(path).fileName(), {path}});
    // RetTableW is called with numbers from 1. Tables that are null or have no file path are left
    // out.
    for (int j = 1; j <= int(dm.OpenedTables().size()); ++j) {
        const data::TableObject *t = dm.RetTableW(j);
        if (!t || t->filePath().isEmpty())
            continue;
        const QString path = QFileInfo(t->filePath()).absoluteFilePath();
        FileToCopy f{QFileInfo(path).fileName(), {path}};
        f.paths << tableCompanions(path);
        out.push_back(f);
    }
    return out;
}

// Counts program files and opened tables without building the list; 2 files and 3 tables give 5,
// whatever companions the tables have.
int FilesMadeCount(const data::TDMform &dm)
{
    return int(lang::programFiles().paths().size()) + int(dm.OpenedTables().size());
}

QString DestinationFolder(const QString &typed)
{
    QString folder = typed.trimmed();
    // " /tmp/out// " becomes "/tmp/out", while a lone "/" is kept because the loop stops at one
    // character.
    while (folder.size() > 1 &&
           (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

// A failure does not stop the rest; it is recorded with its reason. Counting is by path, so a
// table with memo and index files adds 3 to `copied`.
CopyOutcome CopyFilesTo(const std::vector<FileToCopy> &files, const QString &folder,
                        const QString &stepPrefix)
{
    CopyOutcome outcome;
    const QDir target(DestinationFolder(folder));
    for (const FileToCopy &f : files)
        for (const QString &source : f.paths) {
            const QString name = QFileInfo(source).fileName();
            const QString destination = target.filePath(name);
            // The file already lies in the target folder, and copying it would mean writing it
            // over itself.
            if (sameFile(source, destination)) {
                ++outcome.skipped;
                continue;
            }
            QString error;
            if (!QFileInfo(source).isFile())
                error = QStringLiteral("файл не найден");
            else
                error = data::CopyFileWhole(
                    source, destination,
                    stepPrefix.isEmpty() ? QString() : stepPrefix + QLatin1Char(' ') + name);
            if (error.isEmpty())
                ++outcome.copied;
            else
                outcome.failures.push_back({source, destination, error});
        }
    return outcome;
}

QString CopyFailureText(const CopyOutcome &outcome)
{
    QString text = QStringLiteral("Ошибка копирования");
    for (size_t i = 0; i < outcome.failures.size(); ++i) {
        const CopyFailure &f = outcome.failures[i];
        // Each failure takes three lines: source, destination, reason. A blank line separates one
        // from the next.
        text += (i == 0 ? QStringLiteral("\n") : QStringLiteral("\n\n")) +
                QDir::toNativeSeparators(f.source) + QLatin1Char('\n') +
                QDir::toNativeSeparators(f.destination) + QLatin1Char('\n') + f.reason;
    }
    return text;
}

CopyFilesLogic::CopyFilesLogic(std::vector<FileToCopy> files, QString homeFolder,
                               common::Messenger &messenger)
    : files_(std::move(files)), home_(std::move(homeFolder)), messenger_(messenger)
{
}

QString CopyFilesLogic::countCaption() const
{
    return QStringLiteral("Файлы для копирования ( %1 ) :").arg(files_.size());
}

QString CopyFilesLogic::startFolder(const QString &offered) const
{
    const QString folder = offered.trimmed();
    // The test uses the cleaned folder, but the offered spelling is returned, trimmed only of
    // outer spaces.
    return !folder.isEmpty() && QFileInfo(DestinationFolder(folder)).isDir() ? folder : home_;
}

// False only when the folder is empty or missing, and then the earlier outcome and used folder
// stay untouched. True means the copying was attempted, even if some files failed.
bool CopyFilesLogic::Write(const QString &typedFolder, QObject *control)
{
    const QString folder = DestinationFolder(typedFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        messenger_.ErrorBox(control, folder.isEmpty()
                                         ? QStringLiteral("Не указана папка для копирования")
                                         : QStringLiteral("Папка ") +
                                               QDir::toNativeSeparators(folder) +
                                               QStringLiteral(" не найдена"));
        return false;
    }
    outcome_ = CopyFilesTo(files_, folder);
    // Keeps the user's spelling, including a trailing slash, and is set whether or not every file
    // was copied.
    used_ = typedFolder.trimmed();
    if (outcome_.ok())
        messenger_.InfoBox(control,
                           QStringLiteral("Файл скопирован. Успешное завершение операции."));
    else
        messenger_.ErrorBox(control, CopyFailureText(outcome_));
    return true;
}

} // namespace reports
