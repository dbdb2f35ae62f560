// The result of a run that went through: the statistics of an algorithm without columns, the
// document saved as txt\ot<k>.rvf (written beside and renamed over, so the previous result
// stays whole until the new one is complete) and shown in a document window.
#include "reports/run/run_state.h"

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
    request.loadFile = resultFile;
    request.saveFile = resultFile;
    const richtext::PageSetup page = DefinitionPage(engine->ctx.look);
    request.marginsMm = QMarginsF(page.leftMm, page.topMm, page.rightMm, page.bottomMm);
    request.pageSizeMm = QSizeF(page.widthMm, page.heightMm);
    request.landscape = def.ORIENT == 1;
    request.readOnly = def.EDITREP;
    host.ShowDocument(request);
    return RunOutcome::Done;
}

} // namespace reports
