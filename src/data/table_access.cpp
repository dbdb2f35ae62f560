// Opening tables, recovering their indexes and the exclusive-use probes.
#include "data/data_module.h"
#include "data/index_tags.h"
#include "data/table_swap.h"

#include "common/paths.h"
#include "xbase/cdx_index.h"
#include "xbase/dbf_format.h"
#include "xbase/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace data {

namespace {

QString withSlashes(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

bool isCommonDb(const QString &folder)
{
    return folder.compare(QLatin1String("COMMONDB\\"), Qt::CaseInsensitive) == 0;
}

QString indexPathOf(const QString &dbfPath)
{
    QFileInfo info(dbfPath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".cdx");
}

// The index file next to a table, whatever the case of its name.
QString existingIndexOf(const QString &dbfPath)
{
    QFileInfo info(dbfPath);
    const QString wanted = info.completeBaseName() + QStringLiteral(".cdx");
    const common::ResolvedPath r = common::ResolveStoredPath(info.path(), wanted);
    return r.ok ? r.path : QString();
}

bool isBusy(const xbase::Error &e)
{
    return e.code == xbase::ErrorCode::SharingViolation || e.code == xbase::ErrorCode::LockConflict;
}

// The code-page mark of the table header (byte 29) that matches the text the caller reads.
QString stampCodePage(const QString &dbfPath, xbase::CodePage codePage)
{
    const char mark = char(codePage == xbase::CodePage::Cp866 ? xbase::kCodePageMark866
                                                              : xbase::kCodePageMark1251);
    QFile f(dbfPath);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(29) || f.write(&mark, 1) != 1 || !f.flush())
        return QStringLiteral("Не могу записать в файл ") + QDir::toNativeSeparators(dbfPath);
    return {};
}

} // namespace

TDMform::Located TDMform::locate(const QString &folder, const QString &name, FolderRule rule) const
{
    Located where;
    const QString stored = withSlashes(folder + name);
    where.withExtension = !QFileInfo(withSlashes(name)).suffix().isEmpty();
    const QString file = where.withExtension ? stored : stored + QStringLiteral(".dbf");
    QString base;
    QString relative = file;
    if (QDir::isAbsolutePath(file)) {
        base = QStringLiteral("/");
        relative = file.mid(1);
    } else {
        const bool program =
            isCommonDb(folder) || (folder.isEmpty() && rule == FolderRule::EmptyIsProgram);
        base = program ? programFolder_ : GetCurrentFolder();
    }
    const common::ResolvedPath r = common::ResolveStoredPath(base, relative);
    where.exists = r.ok && QFileInfo(r.path).isFile();
    where.path = r.ok ? r.path : QDir(base).filePath(relative);
    return where;
}

xbase::OpenOptions TDMform::engineOptions(const OpenRequest &request, const Located &where) const
{
    xbase::OpenOptions o;
    // Without an extension in the name the engine adds ".dbf" itself and then opens the
    // structural index beside the table.
    QString path = where.path;
    if (!where.withExtension && path.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        path.chop(4);
    o.path = path.toStdString();
    o.exclusive = request.exclusive || exclusiveMode_;
    o.readOnly = request.readOnly;
    o.codePage = request.oem ? xbase::CodePage::Cp866 : xbase::CodePage::Cp1251;
    // The structural index is always opened when it is there, so that every change keeps it
    // current; with a tag asked for it must be there.
    o.openIndex = true;
    o.requireIndex = !request.tag.isEmpty() && !where.withExtension;
    return o;
}

OpenResult TDMform::fail(OpenStatus status, const QString &message)
{
    messenger_.ErrorBox(nullptr, message);
    OpenResult r;
    r.status = status;
    r.message = message;
    return r;
}

OpenResult TDMform::OpenApDBF(TableObject &table, const OpenRequest &request)
{
    if (table.isOpen()) {
        OpenResult r;
        r.status = OpenStatus::AlreadyOpen;
        if (!request.tag.isEmpty())
            r.tagFound = SetOrder(table, request.tag);
        return r;
    }
    const Located where = locate(request.folder, request.name);
    if (!where.exists)
        return fail(OpenStatus::Missing, QStringLiteral("Не нахожу файл ") + request.name);

    std::unique_ptr<xbase::Table> t;
    OpenResult r;
    try {
        if (QString busy = openAfterSwap(t, request, where); !busy.isEmpty())
            return fail(OpenStatus::Failed, busy);
        // An index that lost a tag of the table's list answers "not found" for rows that
        // exist: it is rebuilt like a damaged one.
        if (t->hasIndex() && !data::TagsComplete(t->tagNames(), request.name)) {
            t.reset();
            return ErrorDo(table, request);
        }
        if (!request.tag.isEmpty())
            r.tagFound = t->setOrder(request.tag.toStdString());
    } catch (const xbase::Error &e) {
        t.reset();
        if (e.isIndexDamage())
            return ErrorDo(table, request);
        return fail(OpenStatus::Failed, QString::fromStdString(e.what()));
    }
    table.bind(std::move(t), request.name, where.path);
    r.status = OpenStatus::Opened;
    return r;
}

// A table whose files another workstation's swap left half done (or is replacing now) must not
// be read nor written: the swap is finished, or waited for, first. A swap may begin its
// renames while the table is being opened (its new .dbf is not held by the one rebuilding), so
// the journal is looked for again once the table is open.
QString TDMform::openAfterSwap(std::unique_ptr<xbase::Table> &t, const OpenRequest &request,
                               const Located &where)
{
    constexpr int kTries = 3;
    for (int i = 0; i < kTries; ++i) {
        if (SwapJournalExists(where.path)) {
            const SwapOutcome settled = SettleSwapOf(where.path, env_.settings().lockWaitMs);
            if (!settled.failure.isEmpty())
                return settled.failure;
            if (!settled.setAside.isEmpty()) {
                if (SwapJournalExists(where.path))
                    return settled.setAside; // it could not even be put aside
                messenger_.ErrorBox(nullptr, settled.setAside);
            }
        }
        t = env_.open(engineOptions(request, where));
        if (!SwapJournalExists(where.path))
            return {};
        t.reset();
    }
    return QStringLiteral("Таблица %1 перестраивается на другом рабочем месте. Повторите "
                          "действие немного позже.")
        .arg(BareTableName(request.name));
}

OpenResult TDMform::ErrorDo(TableObject &table, const OpenRequest &request)
{
    table.close();
    // Only "COMMONDB\" leads the recovery to the program folder; the empty folder with a
    // relative name means the base folder here, unlike in the opener. The table reopens with
    // the caller's code page, read-only and exclusive flags: a base list in the Windows code
    // page must not come back as DOS text, a read-only caller must not get a writable table,
    // and a caller that asked for the table alone must not get it shared.
    const Located where = locate(request.folder, request.name, FolderRule::EmptyIsBase);
    if (!where.exists)
        return fail(OpenStatus::Missing, QStringLiteral("Не нахожу файл ") + request.name);
    const xbase::CodePage codePage = request.oem ? xbase::CodePage::Cp866 : xbase::CodePage::Cp1251;
    // The tags to build: the table's own list, else the ones its index file names.
    std::vector<xbase::TagInfo> tags;
    if (const TableTags *known = FindTableTags(request.name)) {
        tags = TagInfos(*known);
    } else {
        const QString index = existingIndexOf(where.path);
        try {
            tags = xbase::CdxIndex::readTagDefinitions(
                (index.isEmpty() ? indexPathOf(where.path) : index).toStdString());
        } catch (const xbase::Error &e) {
            return openWithoutIndex(table, request, where.path, QString::fromStdString(e.what()));
        }
    }
    const QString error = rebuildIndexFile(where.path, request.name, codePage, tags);
    if (!error.isEmpty())
        return fail(OpenStatus::Failed, error);

    OpenResult r;
    try {
        std::unique_ptr<xbase::Table> t = env_.open(engineOptions(request, where));
        if (!request.tag.isEmpty())
            r.tagFound = t->setOrder(request.tag.toStdString());
        table.bind(std::move(t), request.name, where.path);
    } catch (const xbase::Error &e) {
        return fail(OpenStatus::Failed, QString::fromStdString(e.what()));
    }
    r.status = OpenStatus::Opened;
    r.recovered = true;
    return r;
}

QString TDMform::rebuildIndexFile(const QString &path, const QString &name,
                                  xbase::CodePage codePage, const std::vector<xbase::TagInfo> &tags)
{
    // Exclusive use first: while another workstation has the table open its index file is in
    // use, and nothing may be replaced.
    xbase::OpenOptions o;
    o.path = path.toStdString();
    o.exclusive = true;
    o.codePage = codePage;
    o.openIndex = false;
    std::unique_ptr<xbase::Table> t;
    try {
        t = env_.open(o);
    } catch (const xbase::Error &e) {
        if (isBusy(e))
            return QStringLiteral("Индексный файл таблицы %1 поврежден.\nЧтобы его восстановить, "
                                  "все остальные пользователи должны выйти из базы.")
                .arg(BareTableName(name));
        return QString::fromStdString(e.what());
    }
    if (QString e = stampCodePage(path, codePage); !e.isEmpty())
        return e;
    // A table read without tags needs no index: a stray file of its holds nothing.
    if (tags.empty()) {
        const QString oldIndex = existingIndexOf(path);
        if (!oldIndex.isEmpty() && !QFile::remove(oldIndex))
            return QStringLiteral("Не могу удалить индексный файл ") +
                   QDir::toNativeSeparators(oldIndex);
        return {};
    }
    if (progress_)
        progress_->begin(IndexProgressTexts(name));
    QString error;
    try {
        // The new index is written beside the old one and takes its name only when complete:
        // a failed or killed rebuild leaves the old file for the next attempt.
        RebuildTags(*t, tags, progress_);
        t->close();
    } catch (const xbase::Error &e) {
        error = QString::fromStdString(e.what());
    }
    if (progress_)
        progress_->end();
    return error;
}

// The last resort for a table whose index is damaged and whose tags nobody knows: it can be
// read in record order, but a write would leave the index behind, so it opens read-only.
OpenResult TDMform::openWithoutIndex(TableObject &table, const OpenRequest &request,
                                     const QString &dbfPath, const QString &why)
{
    const QString index = existingIndexOf(dbfPath);
    messenger_.ErrorBox(
        nullptr,
        QStringLiteral("Индексный файл %1 поврежден, а его теги не читаются и программе не "
                       "известны:\n%2\nТаблица %3 открыта без индекса, только для чтения.")
            .arg(QDir::toNativeSeparators(index.isEmpty() ? indexPathOf(dbfPath) : index), why,
                 BareTableName(request.name)));
    xbase::OpenOptions o;
    o.path = dbfPath.toStdString();
    o.codePage = request.oem ? xbase::CodePage::Cp866 : xbase::CodePage::Cp1251;
    o.exclusive = request.exclusive || exclusiveMode_;
    o.readOnly = true;
    o.openIndex = false;
    OpenResult r;
    try {
        table.bind(env_.open(o), request.name, dbfPath);
    } catch (const xbase::Error &e) {
        return fail(OpenStatus::Failed, QString::fromStdString(e.what()));
    }
    r.status = OpenStatus::Opened;
    r.withoutIndex = true;
    r.tagFound = request.tag.isEmpty();
    return r;
}

bool TDMform::OkCdx(TableObject &table, const QString &name) const
{
    return TagOrderOk(table.isOpen() ? table->tagNames() : std::vector<std::string>{}, name);
}

bool TDMform::TagsComplete(TableObject &table, const QString &name) const
{
    return data::TagsComplete(table.isOpen() ? table->tagNames() : std::vector<std::string>{},
                              name);
}

bool TDMform::SetOrder(TableObject &table, const QString &tag)
{
    if (!table.isOpen())
        return false;
    try {
        return table->setOrder(tag.toStdString());
    } catch (const xbase::Error &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return false;
    }
}

bool TDMform::YesEx()
{
    CloseTable(TableSet);
    const Located where = locate(QStringLiteral("DBF\\"), QStringLiteral("ZSETUP"));
    const bool alone = where.exists && env_.canOpenExclusive(where.path.toStdString());
    OpenRequest request;
    request.folder = QStringLiteral("DBF\\");
    request.name = QStringLiteral("ZSETUP");
    OpenApDBF(TableSet, request);
    return alone;
}

bool TDMform::YesExclusive(const QString &name, TableObject &table, const QString &folder)
{
    CloseTable(table);
    const Located where = locate(folder, name);
    return where.exists && env_.canOpenExclusive(where.path.toStdString());
}

bool TDMform::CloseTable(TableObject &table)
{
    try {
        table.close();
        return true;
    } catch (const xbase::Error &e) {
        SetErrorMsg(e);
        return false;
    }
}

void TDMform::SetErrorMsg(const xbase::Error &e)
{
    lastError_ = QString::fromStdString(e.what());
    lastCloseCode_ = QString::number(int(e.code));
}

} // namespace data
