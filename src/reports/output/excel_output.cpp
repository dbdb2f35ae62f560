// The run's workbook: its cells, its copy in the doc folder, filling and opening it.
#include "reports/output/excel_output.h"

#include "reports/engine/report_engine.h"

#include "common/messenger.h"
#include "common/paths.h"
#include "common/progress_sink.h"
#include "data/data_module.h"
#include "lang/payroll/pay_run_state.h"
#include "lang/text_format.h"

#include <QDir>
#include <QFileInfo>

namespace reports {

namespace {

constexpr int kCellErrorsShown = 15;

// Backslashes are turned first, since Qt does not split on them outside Windows: doc\zp.xlsx gives
// zp.xlsx. Without a slash lastIndexOf gives -1, and mid(0) returns the whole name.
QString fileNameOf(const QString &stored)
{
    QString name = stored.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder doc under the base, made when missing. Empty after a message when it cannot be.
QString docFolder(const QString &base, common::Messenger &messenger)
{
    const common::ResolvedPath r =
        common::ResolveStoredPath(base, QStringLiteral("doc"), common::PathMode::MayCreateLeaf);
    const QString path = r.ok ? r.path : QDir(base).filePath(QStringLiteral("doc"));
    // mkpath fails when a plain file already has this name; the empty result then makes
    // FillExcelTemplate stop before anything is written.
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        messenger.ErrorBox(nullptr, QStringLiteral("Ошибка при заполнении шаблона EXCEL: не могу "
                                                   "создать папку %1")
                                        .arg(QDir::toNativeSeparators(path)));
        return {};
    }
    return path;
}

void tellCellErrors(const QStringList &errors, common::Messenger &messenger)
{
    if (errors.isEmpty())
        return;
    // With 20 errors the box lists 15 and ends with "... и еще 5".
    QStringList shown = errors.mid(0, kCellErrorsShown);
    if (errors.size() > kCellErrorsShown)
        shown << QStringLiteral("... и еще %1").arg(errors.size() - kCellErrorsShown);
    messenger.WarningBox(nullptr, QStringLiteral("Не все значения записаны в документ EXCEL:\n") +
                                      shown.join(QLatin1Char('\n')));
}

// The file exists by the time this runs, so an unset or failing open leads to a message with its
// path, not to an error, and the callers still report success.
void openFilled(const QString &path, common::Messenger &messenger, const OpenFile &open)
{
    if (open && open(path))
        return;
    messenger.InfoBox(nullptr, QStringLiteral("Документ EXCEL записан в файл %1. Программа, "
                                              "которая открывает такие файлы, не найдена.")
                                   .arg(QDir::toNativeSeparators(path)));
}

} // namespace

WorkbookTemplate WorkbookTemplateKind(const QString &templateName)
{
    // Upper case makes the test ignore case: form.xlsx and FORM.XLSX are both Fillable. A name
    // without an extension falls through to None.
    const QString ext = QFileInfo(fileNameOf(templateName)).suffix().toUpper();
    if (ext == QLatin1String("XLSX") || ext == QLatin1String("XLSM"))
        return WorkbookTemplate::Fillable;
    if (ext == QLatin1String("XLS"))
        return WorkbookTemplate::OldBinary;
    return WorkbookTemplate::None;
}

// The keys go between stem and extension: forms\zp.xlsx with the keys A and B gives
// doc\zp_A_B.xlsx, the template's own folder being dropped. FillExcelTemplate and OpenLastWorkbook
// both take the name from here, which is how the second finds what the first wrote.
QString ExcelTargetName(const QString &templateName, const QString &fromKey, const QString &toKey)
{
    const QString file = fileNameOf(templateName);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? file.left(dot) : file;
    const QString ext = dot > 0 ? file.mid(dot) : QString();
    return QStringLiteral("doc\\") + stem + QLatin1Char('_') + fromKey + QLatin1Char('_') + toKey +
           ext;
}

std::vector<platform::WorkbookCell> ExcelCellsOfRun(ReportColumns &columns,
                                                    const std::vector<lang::FillExcel> &queued)
{
    std::vector<platform::WorkbookCell> cells;
    // The queued cell and value are CP1251 text and have to be decoded before they go to the
    // workbook. They come ahead of the sum lines.
    for (const lang::FillExcel &q : queued)
        cells.push_back({q.Sheet, lang::fromCp1251(q.Cell), lang::fromCp1251(q.Value)});
    // Every sum line, also where the kinds "SUM" and "SRS" show the sum lines as columns.
    for (int i = columns.RecColumnCount; i < columns.ColumnCount(); ++i) {
        const RunColumn &c = columns.entries[size_t(i)];
        // A sum line needs both a sheet and a cell; sheet 0 or a blank cell leaves it out.
        if (c.ExcelList == 0 || c.ExcelCell.trimmed().isEmpty())
            continue;
        cells.push_back({c.ExcelList, c.ExcelCell.trimmed(),
                         columns.ColumnValueText(i, ValueMode::GroupSum, false)});
    }
    return cells;
}

QString FillExcelTemplate(ReportEngine &engine, const QString &templateName,
                          common::ProgressSink *progress, const OpenFile &open)
{
    data::TDMform &dm = engine.ctx.dm;
    common::Messenger &messenger = dm.messenger();
    const QString name = templateName.trimmed();
    // Tested before the file is looked up, so an XLS template gets this message even when it is
    // missing.
    if (WorkbookTemplateKind(name) == WorkbookTemplate::OldBinary) {
        messenger.ErrorBox(nullptr, QStringLiteral("Шаблон \"%1\" в формате XLS не "
                                                   "поддерживается. Сохраните его в формате XLSX.")
                                        .arg(name));
        return {};
    }
    const common::ResolvedPath source = common::ResolveStoredPath(dm.BaseFolder(), name);
    if (!source.ok || !QFileInfo(source.path).isFile()) {
        messenger.AttentionBox(nullptr, QStringLiteral("Не нахожу шаблон документа \"") + name +
                                            QStringLiteral("\" !!!"));
        return {};
    }
    const QString folder = docFolder(dm.BaseFolder(), messenger);
    if (folder.isEmpty())
        return {};
    const QString target = QDir(folder).filePath(
        fileNameOf(ExcelTargetName(name, engine.ctx.PeriodFromKey, engine.ctx.PeriodToKey)));
    // A copy made by an earlier run of the period is filled again; else the template is filled
    // straight into the new copy, so no half-made copy is ever left.
    const bool refill = QFileInfo(target).isFile();
    const std::vector<platform::WorkbookCell> cells =
        ExcelCellsOfRun(engine.columns, lang::payRunState().ExcelCells);

    if (progress) {
        progress->begin(QStringLiteral("Формируем документ EXCEL"), QString());
        progress->setMaximum(int(cells.size()));
    }
    const platform::WorkbookFillResult r = platform::FillWorkbook(
        refill ? target : source.path, target, cells, [progress](int index, int) {
            // index counts from 0: of 4 cells the last reports 4, which is the maximum set above.
            if (progress)
                progress->setPosition(index + 1);
        });
    // Ended before the result is looked at, so the early returns below leave no progress open.
    if (progress)
        progress->end();

    // Damage and a write error both give an empty result and open nothing. Single cells that
    // failed do not: they are told in a warning, and the path is still returned.
    if (!r.damage.isEmpty()) {
        messenger.ErrorBox(nullptr,
                           refill ? QStringLiteral("Документ %1 поврежден: %2. Удалите "
                                                   "его, и он будет сделан по шаблону "
                                                   "заново.")
                                        .arg(QDir::toNativeSeparators(target), r.damage)
                                  : QStringLiteral("Шаблон %1 поврежден: %2").arg(name, r.damage));
        return {};
    }
    if (!r.writeError.isEmpty()) {
        messenger.ErrorBox(nullptr,
                           QStringLiteral("Ошибка при заполнении шаблона EXCEL: ") + r.writeError);
        return {};
    }
    tellCellErrors(r.cellErrors, messenger);
    openFilled(target, messenger, open);
    return target;
}

bool OpenLastWorkbook(const QString &baseFolder, const QString &templateName,
                      const QString &fromKey, const QString &toKey, common::Messenger &messenger,
                      const OpenFile &open)
{
    const QString stored = ExcelTargetName(templateName, fromKey, toKey);
    const common::ResolvedPath r = common::ResolveStoredPath(baseFolder, stored);
    if (!r.ok || !QFileInfo(r.path).isFile()) {
        messenger.WarningBox(nullptr, QStringLiteral("Не нахожу документ ") + stored);
        return false;
    }
    // True means that the workbook was found, even if no program opened it.
    openFilled(r.path, messenger, open);
    return true;
}

} // namespace reports
