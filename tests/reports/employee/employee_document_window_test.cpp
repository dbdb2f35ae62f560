// The one-employee document as the windows start it (gui::Services::PrintEmployeeDocument), on
// the demonstration base with a window host: the month interval asked through the services'
// month-interval entry, whatever answers it, and the document window it opens; a pay sheet and
// a report's result edited and saved in their windows.
#include "../document/document_fixtures.h"
#include "../picture_base.h"

#include "common/dates.h"
#include "data/base_list.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "gui/child_window.h"
#include "gui/editors/rich_text_editor.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/base_work_areas.h"
#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"
#include "reports/document/document_window_service.h"
#include "reports/document/print_form.h"
#include "reports/report_services.h"
#include "reports/runner/runner_window.h"
#include "reports/workspace/report_workspace.h"
#include "richtext/rvf_format.h"
#include "xbase/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace reports;

// Drives one-employee documents through the host's services: a call finds the current employee,
// asks for months, builds the sheets and opens a TPrintForm that documents() finds among the
// host's child windows. The tests share one open base, one workspace and the pay sheet's
// definition row, which SetUp switches to asking for an interval. The pay month, work areas and
// workspace are process-wide, so SetUp installs them before any call and TearDown withdraws them.
class EmployeeDocumentWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With December 2025 as pay month, the first interval offered is the month before it,
        // 202511 to 202511.
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        ASSERT_TRUE(dm.OpenAll());
        ASSERT_TRUE(lang::OpenWorkAreaTables(dm));
        areas = std::make_unique<lang::BaseWorkAreas>(dm);
        lang::SetDefaultWorkAreas(areas.get());
        SetProcessWorkspace(&workspace);
        host.serviceSet.provide(ReportServiceHandlers(host));
        // The pay sheet asks its months and makes one sheet a month.
        recNo = FindStandardStatement(dm);
        std::optional<ReportDefinition> def = LoadDefinition(dm, recNo);
        ASSERT_TRUE(def);
        ReportDefinition changed = *def;
        // PUT_DATE makes the question appear, and MONTH splits the answer into one sheet a month;
        // the cases below need both.
        changed.PUT_DATE = changed.MONTH = true;
        ASSERT_TRUE(WriteDefinition(dm, changed, *def));
        ASSERT_TRUE(data::FindSR(dm, 1003));
    }
    void TearDown() override
    {
        // Windows go first, while the base and the workspace they were opened with still exist.
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
        // These pointers refer to members of the fixture and would dangle once it is destroyed.
        SetProcessWorkspace(nullptr);
        lang::SetDefaultWorkAreas(nullptr);
        dm.CloseAllFiles();
        common::SetPayMonthProvider({});
    }

    std::vector<TPrintForm *> documents()
    {
        std::vector<TPrintForm *> out;
        for (gui::ChildWindow *w : host.childWindows())
            if (auto *p = qobject_cast<TPrintForm *>(w))
                out.push_back(p);
        return out;
    }

    // Declared first because host and dm are references into it and the later members are built
    // from them; destruction runs in reverse, so it also goes last.
    reportstest::PictureBase pictures;
    gui::FakeWindowHost &host = pictures.host;
    data::TDMform &dm = pictures.dm;
    std::unique_ptr<lang::BaseWorkAreas> areas;
    ReportWorkspace workspace{host.messages, EmployeeBlobs(dm)};
    int recNo = 0;
};

TEST_F(EmployeeDocumentWindowTest, TheIntervalIsAskedThroughTheServicesMonthIntervalEntry)
{
    struct Case
    {
        const char *name;
        // provided says whether this case installs a month dialog, confirmed what that dialog
        // returns.
        bool provided, confirmed;
        gui::ServiceAnswer answer;
        int windows;
        QString message;
    } cases[] = {
        {"no dialog yet", false, false, gui::ServiceAnswer::Refused, 0,
         QStringLiteral("Запрос интервала дат пока недоступен")},
        {"cancelled", true, false, gui::ServiceAnswer::Refused, 0, {}},
        {"confirmed", true, true, gui::ServiceAnswer::Done, 1, {}},
    };
    // The order matters: an installed entry stays in the service set, so the case without a dialog
    // has to run first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.messages.clear();
        QStringList asked;
        // Only the month entry is given here; the report handlers from SetUp keep serving the
        // call. The lambda refers to this pass's locals, and the next pass replaces it before
        // calling the service.
        if (c.provided)
            host.serviceSet.provide(
                {.AskMonthInterval = [&](QString &from, QString &to, const QString &caption,
                                         const QString &) {
                    asked << from << to << caption;
                    from = QStringLiteral("202510");
                    to = QStringLiteral("202511");
                    return c.confirmed;
                }});
        EXPECT_EQ(host.services().PrintEmployeeDocument(recNo), c.answer);
        EXPECT_EQ(int(documents().size()), c.windows);
        if (c.provided) {
            // No months are stored yet, so both ends are the month before 202512, and the caption
            // is the definition's name.
            EXPECT_EQ(asked, QStringList({"202511", "202511", "Расчетный листок"}));
            const std::optional<ReportDefinition> stored = LoadDefinition(dm, recNo);
            ASSERT_TRUE(stored);
            // Checked for the cancelled case too: the dialog's months are stored whatever it
            // returns, 202510 becoming 1 October 2025.
            EXPECT_EQ(stored->DAT1, QDate(2025, 10, 1));
            EXPECT_EQ(stored->DAT2, QDate(2025, 11, 1));
            // Back to the first question for the next case.
            ReportDefinition cleared = *stored;
            // Without this the confirmed case would be offered 202510 and 202511 instead of the
            // default month.
            cleared.DAT1 = cleared.DAT2 = QDate();
            ASSERT_TRUE(WriteDefinition(dm, cleared, *stored));
        }
        if (c.message.isEmpty())
            EXPECT_TRUE(host.messages.messages.empty());
        else
            EXPECT_EQ(host.messages.texts(common::MessageKind::Warning),
                      std::vector<QString>{c.message});
        if (c.windows == 1) {
            TPrintForm *w = documents().front();
            EXPECT_EQ(w->windowTitle(),
                      QStringLiteral("Расчетный листок: Морозова Елена Андреевна"));
            const QString text = w->editor().document().textDocument()->toPlainText();
            // Two months give two sheets, both inside the single window counted above.
            EXPECT_TRUE(text.contains(QStringLiteral("Расчетный листок за октябрь 2025 года")));
            EXPECT_TRUE(text.contains(QStringLiteral("Расчетный листок за ноябрь 2025 года")));
            delete w;
        }
    }
}

// A pay sheet and a report's result come from files the program writes again (the next pay
// sheet, the next run): edited and saved, each asks where to; the next pay sheet leaves the
// saved copy as it was.
TEST_F(EmployeeDocumentWindowTest, AnEditedPaySheetOrResultAsksWhereToSaveAndTheNextLeavesIt)
{
    doctest::ScriptedDialogs dialogs;
    // Windows are opened here with the scripted dialogs, so saving takes its file name from the
    // test. The month dialog confirms without changing anything, so the offered months stand.
    host.serviceSet.provide({.OpenDocumentWindow =
                                 [&](const gui::DocumentWindowRequest &request) {
                                     return OpenDocumentWindow(host, request, &dialogs) != nullptr;
                                 },
                             .AskMonthInterval = [](QString &, QString &, const QString &,
                                                    const QString &) { return true; }});
    const QString folder = host.folder;
    const auto editAndSave = [&](TPrintForm &w, const QString &copy) {
        w.editor().insertText(QStringLiteral("Правка пользователя "));
        dialogs.saveAnswers = {{QDir(folder).filePath(copy), copy.endsWith(".rvf") ? 2 : 0}};
        // Taken before saving, so the check below counts this save alone although the dialogs are
        // shared by both edits.
        const int asked = dialogs.saveAsked;
        EXPECT_TRUE(w.saveDocument());
        EXPECT_EQ(dialogs.saveAsked, asked + 1) << "Save asks for a name";
        // Queued before close(), which would ask while it runs.
        host.messages.scriptAnswer(common::DialogResult::No); // the close question
        w.close();
        // No event loop runs in the test, so a deferred deletion has to be delivered by hand;
        // otherwise the closed window could still be counted by documents().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    ASSERT_EQ(host.services().PrintEmployeeDocument(recNo), gui::ServiceAnswer::Done);
    ASSERT_EQ(documents().size(), 1u);
    editAndSave(*documents().front(), QStringLiteral("листок.rvf"));
    const QString copy = QDir(folder).filePath(QStringLiteral("листок.rvf"));
    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Kept in memory to compare byte for byte after the next pay sheet has been made.
    const QByteArray savedBytes = saved.readAll();
    // The same QFile is opened again below, which needs it closed first.
    saved.close();
    richtext::Document savedDoc;
    ASSERT_TRUE(richtext::readRvf(savedBytes, savedDoc, nullptr));
    EXPECT_TRUE(
        savedDoc.textDocument()->toPlainText().contains(QStringLiteral("Правка пользователя")))
        << savedDoc.textDocument()->toPlainText().left(300).toStdString();

    // The next pay sheet, of another employee.
    ASSERT_TRUE(data::FindSR(dm, 1001));
    ASSERT_EQ(host.services().PrintEmployeeDocument(recNo), gui::ServiceAnswer::Done);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), savedBytes);
    // Leaves no document window, so the one found after the run must be the report's result.
    for (TPrintForm *w : documents())
        delete w;

    // The result of a report run in its runner window.
    int registerRecNo = 0;
    xbase::Table &ot = *dm.TableOt.get();
    // Scans the whole table and keeps the last match; text is trimmed because table fields may be
    // padded with spaces. With no match registerRecNo stays 0.
    for (ot.goTop(); !ot.eof(); ot.skip())
        if (QString::fromStdString(ot.text(ot.fieldIndex("ID_OT"))).trimmed() == "SR" &&
            QString::fromStdString(ot.text(ot.fieldIndex("NAMEOT"))).trimmed() ==
                QStringLiteral("Расчетная ведомость"))
            registerRecNo = int(ot.recno());
    ASSERT_TRUE(data::CreateWorkFolders(dm.BaseFolder(), host.messages));
    TFormReport *runner = TFormReport::Open(host, registerRecNo);
    ASSERT_TRUE(runner);
    runner->startRun();
    // Checked straight after startRun() with no events processed in between, so the run must have
    // finished and shown its result by then.
    ASSERT_EQ(documents().size(), 1u)
        << "the result is shown; " << host.messages.messages.size() << " "
        << (host.messages.messages.empty() ? std::string()
                                           : host.messages.messages.back().text.toStdString());
    // The .rtf name takes the other branch of the scripted save answer, so both file kinds are
    // exercised.
    editAndSave(*documents().front(), QStringLiteral("ведомость.rtf"));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("ведомость.rtf"))));
}

} // namespace
