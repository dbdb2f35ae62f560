// The "Расчет" and "Отчеты" menus of the main window on the demonstration base open the runner
// window of their definition, once: the item chosen again brings the window forward. Its
// "Выполнить" runs the definition: the main calculation shows its statistics, the pay register
// its rows with the month's totals.
#include "demo_base.h"
#include "test_app.h"

#include "../data/base_copies.h"

#include "../reports/workspace/workspace_fixture.h"

#include "app/login/operator_services.h"
#include "app/main_window.h"
#include "app/menu_builder.h"
#include "app/service_commands.h"
#include "app/startup/startup_road.h"
#include "common/dates.h"
#include "common/messenger.h"
#include "common/paths.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "gui/child_window.h"
#include "reports/document/print_form.h"
#include "reports/report_services.h"
#include "reports/runner/runner_window.h"
#include "reports/workspace/report_workspace.h"
#include "richtext/document_io.h"
#include "xbase/environment.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class RunnerMenuTest : public ::testing::Test
{
protected:
    ~RunnerMenuTest() override
    {
        dm.CloseAllFiles();
        fs::remove_all(folder_);
    }

    void SetUp() override
    {
        // The work folders the start-up road makes.
        for (const char *sub : {"WORK", "TXT"})
            fs::create_directories(folder_ / sub);
        dm.SetBaseFolder(base());
        main = shownMainWindow();
        main->operatorServices().setDataModule(&dm);
        main->operatorServices().setMessenger(&messenger);
        main->services().provide(reports::ReportServiceHandlers(*main));
        reports::SetProcessWorkspace(&workspace);
        app::ConnectServiceCommands(*main);
        ASSERT_TRUE(dm.OpenAll());
        ASSERT_TRUE(language.CompileAtStart().isEmpty());
        main->setMainCalculation(&language.mainCalculation());
        main->operatorServices().BuildMenus();
    }
    void TearDown() override
    {
        main->CloseChildWindows();
        main.reset();
        reports::SetProcessWorkspace(nullptr);
    }

    QString base() const { return QString::fromStdString(folder_.string()); }

    // The item of a menu or of one of its groups.
    static QAction *item(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu ? menu->actions() : QList<QAction *>()) {
            if (a->menu())
                if (QAction *inner = item(a->menu(), text))
                    return inner;
            if (!a->menu() && a->text() == text)
                return a;
        }
        return nullptr;
    }
    QAction *item(const char *menu, const QString &text)
    {
        return item(main->operatorServices().menus().menu(QString::fromLatin1(menu)), text);
    }

    // Opens the item's runner and presses "Выполнить"; the runner.
    reports::TFormReport *run(const char *menu, const QString &text)
    {
        QAction *a = item(menu, text);
        EXPECT_TRUE(a && a->isEnabled()) << text.toStdString();
        if (!a)
            return nullptr;
        a->trigger();
        reports::TFormReport *runner = nullptr;
        for (gui::ChildWindow *w : main->childWindows())
            if (w->windowTitle() == text)
                runner = qobject_cast<reports::TFormReport *>(w);
        EXPECT_TRUE(runner) << text.toStdString();
        if (runner)
            runner->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        return runner;
    }

    // The document windows open, by caption.
    QStringList documents() const
    {
        QStringList out;
        for (gui::ChildWindow *w : main->childWindows())
            if (qobject_cast<reports::TPrintForm *>(w))
                out << w->windowTitle();
        return out;
    }

    fs::path folder_ =
        testbase::freshCopy(fs::path(apptest::demoBase().toStdString()), "app_runner_");
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, QString::fromStdString(folder_.string())};
    app::BaseLanguage language{dm};
    reports::ReportWorkspace workspace{messenger};
    std::unique_ptr<app::MainWindow> main;
};

double amountOf(QString cell)
{
    cell.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    return cell.isEmpty() ? 0 : cell.toDouble();
}

TEST_F(RunnerMenuTest, TheCalculationItemOpensItsRunnerOnce)
{
    QAction *calc = item("RasItem", QStringLiteral("Основной расчет зарплаты"));
    ASSERT_TRUE(calc);
    EXPECT_TRUE(calc->isEnabled());
    calc->trigger();
    calc->trigger();
    const QList<gui::ChildWindow *> open = main->childWindows();
    ASSERT_EQ(open.size(), 1);
    auto *runner = qobject_cast<reports::TFormReport *>(open.front());
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->windowTitle(), QStringLiteral("Основной расчет зарплаты"));
    EXPECT_EQ(main->HelpTopic(), QStringLiteral("zarrasgo.htm"));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(RunnerMenuTest, TheCalculationRunsAndShowsItsStatistics)
{
    ASSERT_TRUE(run("RasItem", QStringLiteral("Основной расчет зарплаты")));
    EXPECT_EQ(documents().size(), 1) << documents().join(u'|').toStdString();
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(RunnerMenuTest, TheRegisterRunsWithTheMonthsTotals)
{
    reports::TFormReport *runner = run("OtItem", QStringLiteral("Расчетная ведомость"));
    ASSERT_TRUE(runner);
    ASSERT_EQ(documents().size(), 1)
        << (messenger.messages.empty() ? std::string()
                                       : messenger.messages.back().text.toStdString());

    // The month's pay rows, split into accruals and deductions, after the run's calculation.
    double accrued = 0, deducted = 0;
    xbase::Table &zar = *dm.TableZar.get();
    for (zar.goTop(); !zar.eof(); zar.skip()) {
        const int vop = int(zar.number(zar.fieldIndex("VOP")));
        const double sm = zar.number(zar.fieldIndex("SM"));
        (data::GetProp(dm, vop, QStringLiteral("PVP")) ? accrued : deducted) += sm;
    }
    ASSERT_GT(accrued, 0);

    richtext::Document doc;
    QString error;
    ASSERT_TRUE(
        richtext::loadDocumentFile(common::PathUnder(base(), runner->resultFile()), doc, &error))
        << error.toStdString();
    int totals = 0;
    for (const richtext::Table &t : workspacetest::tablesIn(doc))
        for (int r = 0; r < t.rows(); ++r)
            if (t.cellText(r, 0).trimmed() == QStringLiteral("Итого по ведомости")) {
                ++totals;
                EXPECT_NEAR(amountOf(t.cellText(r, 4)), accrued, 0.005);
                EXPECT_NEAR(amountOf(t.cellText(r, 5)), deducted, 0.005);
                EXPECT_NEAR(amountOf(t.cellText(r, 6)), accrued - deducted, 0.005);
            }
    EXPECT_EQ(totals, 1);
}

// The toolbar button of a document prints it for the current employee; the button of a report
// of another kind opens the runner on it instead of an empty document.
TEST_F(RunnerMenuTest, TheToolbarButtonOfADocumentPrintsItForTheCurrentEmployee)
{
    struct Case
    {
        const char *name;
        bool document;
    } cases[] = {{"Расчетный листок", true}, {"Расчетная ведомость", false}};
    // The register gets a button too, as a user would give it one.
    xbase::Table &ot = *dm.TableOt.get();
    std::map<QString, int> recNos;
    for (ot.goTop(); !ot.eof(); ot.skip()) {
        const QString name = QString::fromStdString(ot.text(ot.fieldIndex("NAMEOT"))).trimmed();
        if (QString::fromStdString(ot.text(ot.fieldIndex("ID_OT"))).trimmed() == "GRU")
            continue;
        recNos[name] = int(ot.recno());
        if (name == QStringLiteral("Расчетная ведомость")) {
            ot.edit();
            ot.setLogical(ot.fieldIndex("SPEED"), true);
            ot.setText(ot.fieldIndex("ZAG"), "MaskIco=\"Ico\\listok.bmp\";");
            ot.post();
        }
    }
    main->operatorServices().BuildMenus();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old buttons
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main->CloseChildWindows();
        ASSERT_TRUE(data::FindSR(dm, 1003));
        QToolButton *button = main->operatorServices().menus().button(
            QStringLiteral("SpeedOt") + QString::number(recNos[QString::fromUtf8(c.name)]));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.name));
        button->click();
        const QList<gui::ChildWindow *> open = main->childWindows();
        ASSERT_EQ(open.size(), 1) << (messenger.messages.empty()
                                          ? std::string()
                                          : messenger.messages.back().text.toStdString());
        if (c.document) {
            EXPECT_TRUE(qobject_cast<reports::TPrintForm *>(open.front()));
            EXPECT_EQ(open.front()->windowTitle(),
                      QStringLiteral("Расчетный листок: Морозова Елена Андреевна"));
        } else {
            EXPECT_TRUE(qobject_cast<reports::TFormReport *>(open.front()));
        }
    }
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace
