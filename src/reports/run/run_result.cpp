// The result of a run that went through: the statistics of an algorithm without columns, a
// workbook sum sheet filled in doc\ instead of the document, the text output of VAROT 1, the
// document saved as txt\ot<k>.rvf (written beside and renamed over, so the previous result
// stays whole until the new one is complete) and shown in a document window.
#include "reports/run/run_state.h"

#include "reports/output/excel_output.h"
#include "reports/output/text_output.h"

#include "common/messenger.h"
#include "common/paths.h"
#include "data/base_files/step_hook.h"
#include "data/data_module.h"
#include "gui/services.h"
#include "richtext/document_io.h"

#include <QDir>
#include <QFileInfo>

namespace reports {

RunOutcome ReportRun::State::ShowReportResult()
{
    if (algorithm && engine->columns.ColumnCount() == 0 && workspace->main().isEmpty())
        doc->AddCalcStatistics(dm.NewDocCount, dm.FixedDocCount, dm.DocSumTotal);

    // A sum sheet that is a workbook: its copy in doc\ is filled and opened instead of the
    // rich-text result, which is neither saved nor shown.
    const ReportKind k = engine->ctx.kind;
    if ((k == ReportKind::SR || k == ReportKind::SUM || k == ReportKind::SPI) &&
        WorkbookTemplateKind(doc->masks.MaskSumSheet) != WorkbookTemplate::None) {
        const QString filled =
            FillExcelTemplate(*engine, doc->masks.MaskSumSheet, host.progress(),
                              [this](const QString &path) { return host.OpenFile(path); });
        return filled.isEmpty() ? RunOutcome::Failed : RunOutcome::Done;
    }
    // Text output: the text file first; the document is shown only with "Показать текстовый
    // файл".
    if (def.VAROT == 1) {
        if (choices.DosEnabled)
            engine->ctx.look.DOSCODIR = choices.DosCodePage;
        WriteTextOutput(*engine, workspace->main(), [this](const QString &suggested) {
            return host.ChooseTextFile(suggested);
        });
        if (!choices.ShowText)
            return RunOutcome::Done;
    }

    const QString path = common::PathUnder(dm.BaseFolder(), resultFile);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!richtext::saveDocumentFile(workspace->main(), path, &error)) {
        messenger().ErrorBox(nullptr,
                             QStringLiteral("Не удалось записать результат отчета: ") + error);
        return RunOutcome::Failed;
    }
    data::PassStep(QStringLiteral("run: result written"));

    gui::DocumentWindowRequest request;
    request.caption = QStringLiteral("Отчет: ") + def.NAMEOT;
    // No write-back file: the next run writes this file again, so Save asks for a name.
    request.loadFile = resultFile;
    const richtext::PageSetup page = DefinitionPage(engine->ctx.look);
    request.marginsMm = QMarginsF(page.leftMm, page.topMm, page.rightMm, page.bottomMm);
    request.pageSizeMm = QSizeF(page.widthMm, page.heightMm);
    request.landscape = def.ORIENT == 1;
    request.readOnly = def.EDITREP;
    host.ShowDocument(request);
    return RunOutcome::Done;
}

} // namespace reports
