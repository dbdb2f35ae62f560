// Fixture of the run's tests: a fresh copy of the empty base with pay month March 2024, five
// employees in two departments (1 marked for calculation, 2 marked and already calculated, 3
// calculated only), a main-calculation row of each in ZARVX, the language's work areas over
// it; definitions appended to MASSOT by the tests; a scripted host that records what the run
// shows and answers from a script; and the saved result read back.
#pragma once

#include "../../data/data_fixture.h"
#include "../printers.h"
#include "../workspace/workspace_fixture.h"

#include "reports/definitions/definition_record.h"
#include "reports/run/report_run.h"
#include "reports/run/run_host.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/paths.h"
#include "common/progress_sink.h"
#include "data/run_lock.h"
#include "gui/services.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/base_work_areas.h"
#include "lang/tables/work_areas.h"
#include "richtext/document_io.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace runtest {

using namespace reports;
namespace fs = std::filesystem;

// Stands in for the user interface without opening a window. Calls are recorded in public members
// that tests read afterwards, and counts and lists add up over several runs until a fresh host is
// assigned.
class ScriptedRunHost : public RunHost
{
public:
    common::Messenger &messenger() override { return messages; }
    common::ProgressSink *progress() override { return &gauge; }
    // The copy is taken before the script can change the parameters, so shownParameters holds what
    // the run offered, not the answer. Without a script the dialog is accepted unchanged.
    bool AskParameters(std::vector<InfoParm> &parameters, const QString &) override
    {
        ++parameterDialogs;
        shownParameters = parameters;
        if (!answerParameters)
            return true;
        return answerParameters(parameters);
    }
    void RunStarted() override { ++started; }
    // The lock is sampled during the call, so a test can tell whether it was still held at that
    // moment. A later run overwrites the value.
    void RunEnded() override
    {
        ++ended;
        lockHeldAtEnd = data::RunLock::Busy();
    }
    void ShowStatus(const QString &text) override { statuses << text; }
    void ShowTimeEstimate(const QString &, const QString &) override { ++estimates; }
    // Lets a test step in during a run. The count goes up first, so the callback sees 1 on the
    // first call.
    void ProcessEvents() override
    {
        ++events;
        if (onEvents)
            onEvents();
    }
    QString ChooseTextFile(const QString &suggested) override
    {
        suggestedTextFiles << suggested;
        return textFile;
    }
    bool OpenFile(const QString &path) override
    {
        opened << path;
        return true;
    }
    bool ShowDocument(const gui::DocumentWindowRequest &request) override
    {
        shown.push_back(request);
        return true;
    }
    // Agrees to the folder offered and keeps the number of files made, one entry per offer.
    QString OfferCopy(int filesMade, const QString &folder) override
    {
        copyOffers.push_back(filesMade);
        return folder;
    }

    common::RecordingMessenger messages;
    common::RecordingProgress gauge;
    std::function<bool(std::vector<InfoParm> &)> answerParameters;
    std::function<void()> onEvents;
    int parameterDialogs = 0, started = 0, ended = 0, events = 0, estimates = 0;
    bool lockHeldAtEnd = false;
    std::vector<InfoParm> shownParameters;
    QStringList statuses;
    std::vector<gui::DocumentWindowRequest> shown;
    std::vector<int> copyOffers;
    QString textFile; // the save dialog's answer; empty: cancelled
    QStringList suggestedTextFiles, opened;
};

// One REC column: its keys and its formula.
struct Col
{
    const char *keys;
    const char *formula;
};

// Builds the REC text in column order: the keys, a semicolon added here, the formula between its
// marks, then an empty line. Keys are therefore given without a closing semicolon, and no columns
// give an empty text.
inline QString recText(const std::vector<Col> &columns)
{
    QString text;
    for (const Col &c : columns)
        text += QString::fromUtf8(c.keys) + QStringLiteral(";\r\n<Formula>\r\n") +
                QString::fromUtf8(c.formula) + QStringLiteral("\r\n<\\Formula>\r\n\r\n");
    return text;
}

// Tests define a report with define(), run it by the record number returned, and read the saved
// file with resultRows() or resultText().
class RunTest : public datatest::DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // A fixed month keeps results independent of today's date; it is also the period run()
        // falls back to.
        common::SetPayMonthProvider([] { return QStringLiteral("202403"); });
        fs::create_directories(file("WORK"));
        fs::create_directories(file("TXT"));
        // Rows are appended before dm opens the tables. A test without staff must clear withStaff
        // before SetUp, for example in a derived fixture's constructor.
        if (withStaff)
            addEmployees();
        ASSERT_TRUE(dm.OpenAll());
        areas = std::make_unique<lang::BaseWorkAreas>(dm);
        // Only a plain pointer is registered here, so areas must live until TearDown clears it.
        lang::SetDefaultWorkAreas(areas.get());
        ASSERT_TRUE(messenger.messages.empty());
    }
    void TearDown() override
    {
        // The runner goes first, as it was made over dm, host and calc. The default work areas are
        // cleared while the object still exists.
        runner.reset();
        dm.CloseAllFiles();
        lang::SetDefaultWorkAreas(nullptr);
        common::SetPayMonthProvider({});
    }

    // TN 1..5; departments 1 (TN 1, 2) and 2 (TN 3, 4, 5).
    void addEmployees()
    {
        const char *names[] = {"Смирнов", "Андреев", "Козлов", "Борисов", "Жуков"};
        for (int tn = 1; tn <= 5; ++tn) {
            // For example, TN 2 gets department 1, OKLAD 2000 and both flags T, while TN 4 gets
            // department 2, OKLAD 4000 and both flags F.
            appendRow("DBF/SPRRAB", {{"TN", std::to_string(tn)},
                                     {"FAM", names[tn - 1]},
                                     {"IMIA", "Иван"},
                                     {"NC", tn <= 2 ? "1" : "2"},
                                     {"OKLAD", std::to_string(1000 * tn)},
                                     {"YES_RAS", tn <= 2 ? "T" : "F"},
                                     {"NO_RAS", tn == 2 || tn == 3 ? "T" : "F"},
                                     {"IS_FOLDER", "0"}});
            // TN 2 gets SM 200. Type 110 keeps these rows out of calculated(), which looks for
            // type 10.
            appendRow("DBF/ZARVX", {{"TN", std::to_string(tn)},
                                    {"VOP", "110"},
                                    {"NP", "99999"},
                                    {"SM", std::to_string(100 * tn)}});
        }
    }

    // A report ("OT") of the kind with the columns; `adjust` sets the rest.
    int define(const char *kind, const std::vector<Col> &columns,
               const std::function<void(ReportDefinition &)> &adjust = {})
    {
        ReportDefinition d;
        d.ID = QStringLiteral("OT");
        d.ID_OT = QString::fromLatin1(kind);
        d.NO_OT = 1;
        d.NAMEOT = QStringLiteral("Проверка");
        d.REC = recText(columns);
        d.NORAS = true;
        d.KEY_1 = 1;
        // adjust runs last, so it can replace any value set above; the kill test uses it to set
        // NORAS to false.
        d.STRLIST = 100;
        if (adjust)
            adjust(d);
        const int recNo = AppendDefinition(dm, d);
        EXPECT_GT(recNo, 0);
        return recNo;
    }

    // The runner is made at the first call and reused. It takes calc as it is then, so
    // compileMainCalculation() must come before the first run, or the runner must be reset.
    RunOutcome run(int recNo, RunChoices choices = {})
    {
        if (!runner)
            runner = std::make_unique<ReportRun>(dm, host, calc.get());
        choices.DefRecNo = recNo;
        // Both ends are set when the start is empty, so a caller with a period of its own must
        // give PeriodFromKey.
        if (choices.PeriodFromKey.isEmpty())
            choices.PeriodFromKey = choices.PeriodToKey = QStringLiteral("202403");
        return runner->Run(choices);
    }

    // The main calculation of the program: one pay row of type 10 for the employee.
    void compileMainCalculation()
    {
        calc = std::make_unique<lang::MainCalculation>(dm);
        ASSERT_TRUE(calc->CompileText(QStringLiteral("ФОРМИРОВАТЬ(1, 10)")));
    }

    // The key follows the "ot" prefix: o1_0 gives TXT/oto1_0.rvf.
    QString resultPath(const QString &key) const
    {
        return QString::fromStdString(file("TXT/ot" + key.toStdString() + ".rvf").string());
    }

    // The rows of the first table of a saved result, cells trimmed and joined by " | ".
    std::vector<QString> resultRows(const QString &key)
    {
        richtext::Document doc;
        QString error;
        EXPECT_TRUE(richtext::loadDocumentFile(resultPath(key), doc, &error))
            << error.toStdString();
        std::vector<richtext::Table> tables = workspacetest::tablesIn(doc);
        // A result without a table gives no rows rather than a failure.
        if (tables.empty())
            return {};
        std::vector<QString> rows;
        for (int r = 0; r < tables[0].rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < tables[0].columns(); ++c)
                cells << tables[0].cellText(r, c).trimmed();
            rows.push_back(cells.join(QStringLiteral(" | ")));
        }
        return rows;
    }

    // The text of a saved result, its paragraphs and cells.
    QString resultText(const QString &key)
    {
        richtext::Document doc;
        QString error;
        EXPECT_TRUE(richtext::loadDocumentFile(resultPath(key), doc, &error))
            << error.toStdString();
        return doc.textDocument()->toPlainText();
    }

    // Personnel numbers of the pay rows of type 10 (written by the main calculation).
    std::vector<int> calculated()
    {
        std::vector<int> out;
        xbase::OpenOptions o;
        o.path = file("DBF/ZARVX.dbf").string();
        // The table is walked without its index, and the numbers are sorted afterwards, so record
        // order does not matter. An employee with two rows of type 10 appears twice.
        o.openIndex = false;
        auto z = env.open(o);
        for (z->goTop(); !z->eof(); z->skip())
            if (z->number(z->fieldIndex("VOP")) == 10)
                out.push_back(int(z->number(z->fieldIndex("TN"))));
        std::sort(out.begin(), out.end());
        return out;
    }

    // Moves the current record of dm's own employee table and leaves it on the employee found. An
    // unknown number fails the test, so the false returned cannot pass for a real flag.
    bool employeeFlag(int tn, const char *field)
    {
        xbase::Table &sr = *dm.TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip())
            if (sr.number(sr.fieldIndex("TN")) == tn)
                return sr.logical(sr.fieldIndex(field));
        ADD_FAILURE() << "no employee " << tn;
        return false;
    }

    bool withStaff = true;
    std::unique_ptr<lang::BaseWorkAreas> areas;
    std::unique_ptr<lang::MainCalculation> calc;
    ScriptedRunHost host;
    // Declared last and so destroyed first, before the host and calc it was given.
    std::unique_ptr<ReportRun> runner;
};

} // namespace runtest
