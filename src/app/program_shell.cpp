#include "app/program_shell.h"

#include "app/extras/formula_calculator.h"

#include "app/extras/exit_window.h"
#include "app/extras/help_services.h"
#include "app/guarded_application.h"
#include "app/login/operator_services.h"
#include "app/main_window.h"
#include "app/report_commands.h"
#include "app/settings/settings_window.h"
#include "app/startup/base_chooser.h"
#include "app/startup/splash_window.h"
#include "app/startup/startup_road.h"
#include "common/paths.h"
#include "data/base_list.h"
#include "data/data_module.h"
#include "gui/callout_messenger.h"
#include "gui/progress_window.h"
#include "gui/window_fit.h"
#include "lang/payroll/hr_file_chooser.h"
#include "lang/stdlib/stdlib_system.h"
#include "lists/objects/admin_window.h"
#include "lists/record/record_services.h"
#include "lists/window/list_services.h"
#include "payroll/address/address_window.h"
#include "payroll/archive/archive_dialog.h"
#include "payroll/archive/base_reentry.h"
#include "payroll/archive/base_restore.h"
#include "payroll/archive/restore_dialog.h"
#include "payroll/books/book_services.h"
#include "payroll/calendars/diary_window.h"
#include "payroll/closing/closing_commit.h"
#include "payroll/closing/end_of_month_window.h"
#include "payroll/entries/pay_entries_window.h"
#include "payroll/history/history_handlers.h"
#include "payroll/history/previous_income_window.h"
#include "payroll/history/year_start_window.h"
#include "payroll/interval/set_date_dialog.h"
#include "payroll/kladr/kladr_window.h"
#include "payroll/orders/order_handlers.h"
#include "payroll/paymonth/pay_month_window.h"
#include "payroll/reindex/reindex_window.h"
#include "payroll/seniority/staj_window.h"
#include "payroll/staff/staff_change_journal.h"
#include "payroll/staff/staff_windows.h"
#include "payroll/statements/statement_handlers.h"
#include "payroll/tn_change/tn_change_window.h"
#include "payroll/tn_change/tn_tables.h"
#include "platform/settings_store.h"
#include "platform/sound_player.h"
#include "reports/editor/definition_editor_window.h"
#include "reports/report_services.h"
#include "reports/workspace/report_workspace.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <cstdio>

namespace app {

// DIALOGOPENFILE: the system's open dialog for an existing DBF file, parented to the main
// window so it stays above it.
class DialogFileChooser : public lang::FileChooser
{
public:
    explicit DialogFileChooser(QWidget *parent) : parent_(parent) {}

    QString chooseDbfFile() override
    {
        QFileDialog dialog(parent_);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilter(QStringLiteral("Таблицы dBase (*.dbf)"));
        dialog.setDefaultSuffix(QStringLiteral("dbf"));
        dialog.setDirectory(QDir::currentPath());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    }

private:
    QWidget *parent_;
};

bool BaseShellSettings::flag(const char *field) const
{
    if (!dm_.TableSet.isOpen())
        return false;
    const xbase::Table &t = *dm_.TableSet.get();
    const int i = t.fieldIndex(field);
    try {
        return i >= 0 && !t.eof() && t.logical(i);
    } catch (const std::exception &) {
        return false;
    }
}

bool BaseShellSettings::showGuideAtStart() const
{
    return flag("START1");
}

bool BaseShellSettings::setShowGuideAtStart(bool show)
{
    if (!dm_.TableSet.isOpen())
        return false;
    xbase::Table &t = *dm_.TableSet.get();
    const int i = t.fieldIndex("START1");
    if (i < 0)
        return false;
    try {
        t.goTop();
        t.edit();
        t.setLogical(i, show);
        t.post();
        return true;
    } catch (const std::exception &) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        return false;
    }
}

bool BaseShellSettings::askBeforeExit() const
{
    return flag("CLOSEMSG");
}

ProgramShell::ProgramShell()
    : env_(std::make_unique<xbase::Environment>()),
      messenger_(std::make_unique<gui::CalloutMessenger>())
{
    setUpEngine();
    const QString dataRoot = common::DataRoot();
    QDir().mkpath(dataRoot);
    dm_ = std::make_unique<data::TDMform>(*env_, *messenger_, dataRoot);
    store_ = std::make_unique<platform::SettingsStore>();
    main_ = std::make_unique<MainWindow>();
    // The index rebuild has a progress window of its own: a table may need its index rebuilt
    // while the shared one shows another run.
    indexForm_ = std::make_unique<gui::ProgressWindow>();
    indexForm_->setObjectName(QStringLiteral("IndexForm"));
    indexForm_->setWindowTitle(QStringLiteral("Реиндексирование файла"));
    dm_->SetIndexProgress(indexForm_.get());
    settings_ = std::make_unique<BaseShellSettings>(*dm_);
    GuardedApplication::setFailureHandler(
        [this](const QString &text) { messenger_->ErrorBox(nullptr, text); });
    main_->helpServices().setMessenger(messenger_.get());
    main_->helpServices().setCalculatorHost(CalculatorHostFor(*dm_));
    main_->operatorServices().setDataModule(dm_.get());
    main_->operatorServices().setMessenger(messenger_.get());
    main_->services().provide(reports::ReportServiceHandlers(*main_));
    reports::ProvideRunnerHooks();
    reports::ProvideDefinitionEditor();
    main_->services().provide(lists::RecordWindowHandlers(*main_));
    main_->services().provide(lists::ListWindowHandlers(*main_));
    main_->services().provide(payroll::ReferenceBookHandlers(*main_));
    main_->services().provide(payroll::AddressWindowHandlers(*main_));
    main_->services().provide(payroll::IntervalHandlers(*main_));
    main_->services().provide(payroll::OrderWindowHandlers(*main_));
    main_->services().provide(payroll::PayEntriesHandlers(*main_));
    main_->services().provide(payroll::StatementHandlers(*main_));
    main_->services().provide(payroll::EmployeeArchiveHandlers(*main_));
    setUpLanguage();
    registerOperations();
    wireRoad();
}

ProgramShell::~ProgramShell()
{
    road_.reset();
    GuardedApplication::setFailureHandler(nullptr);
    // The language's hooks point into this shell: none may outlive it.
    language_.reset();
    reports::SetProcessWorkspace(nullptr);
    workspace_.reset();
    lang::SetFileChooser(nullptr);
    lang::setProgramMessenger(nullptr);
    main_.reset();
    dm_.reset();
}

void ProgramShell::setUpEngine()
{
    // Every date and key routine expects these: dates with the century compared, deleted rows
    // hidden, a shorter key matching the start of a longer one, no soft seek.
    env_->settings().softSeek = false;
    env_->settings().exact = false;
    env_->settings().hideDeleted = true;
}

void ProgramShell::setUpLanguage()
{
    // The work areas need the open base: the road installs them when it compiles the main
    // calculation.
    language_ = std::make_unique<BaseLanguage>(*dm_);
    main_->setMainCalculation(&language_->mainCalculation());
    lang::setProgramMessenger(messenger_.get());
    fileChooser_ = std::make_unique<DialogFileChooser>(main_.get());
    lang::SetFileChooser(fileChooser_.get());
    // One-employee documents and buttons fill their templates here; a runner makes its own.
    workspace_ =
        std::make_unique<reports::ReportWorkspace>(*messenger_, reports::EmployeeBlobs(*dm_));
    reports::SetProcessWorkspace(workspace_.get());
}

void ProgramShell::registerOperations()
{
    // The finishers of interrupted operations must be known before the road enters a base: its
    // recovery hands them their journals.
    payroll::RegisterClosingFinisher();
    payroll::RegisterRestoreFinisher();
    payroll::RegisterTnChangeFinisher();
    payroll::RegisterRollBackFinisher();
    payroll::RegisterStaffChangeFinisher();
    MainWindow *main = main_.get();
    main->setCommand(QStringLiteral("EndItemClick"),
                     [main] { payroll::EndOfMonthWindow::Execute(*main, main); });
    main->setCommand(QStringLiteral("RasPerItemClick"),
                     [main] { payroll::PayMonthWindow::Execute(*main); });
    main->setCommand(QStringLiteral("ArcItemClick"),
                     [main] { payroll::ArchiveDialog::Execute(*main, main); });
    main->setCommand(QStringLiteral("ArcFromItemClick"),
                     [main] { payroll::RestoreDialog::Execute(*main, main); });
    main->setCommand(QStringLiteral("ReindItemClick"),
                     [main] { payroll::ReindexWindow::Execute(*main); });
    main->setCommand(QStringLiteral("KladrItemClick"),
                     [main] { payroll::KladrWindow::Execute(*main); });
    main->setCommand(QStringLiteral("DiaryExecute"),
                     [main] { payroll::DiaryWindow::Execute(*main); });
    main->setCommand(QStringLiteral("KadrStajItemClick"),
                     [main] { payroll::StajWindow::Execute(*main); });
    // The menu refuses it without a current employee ("Не выбран сотрудник").
    main->setCommand(QStringLiteral("TnChangeItemClick"),
                     [main] { payroll::TnChangeWindow::Execute(*main); });
    main->setCommand(QStringLiteral("TableItemClick"),
                     [main] { payroll::StaffScheduleWindow::Execute(*main); });
    main->setCommand(QStringLiteral("AdmItemClick"),
                     [main] { lists::AdminWindow::Execute(*main); });
    main->setCommand(QStringLiteral("AddPredItemClick"),
                     [main] { payroll::PreviousIncomeWindow::Execute(*main); });
    main->setCommand(QStringLiteral("AddArcItemClick"),
                     [main] { payroll::YearStartWindow::Execute(*main); });
    ProvideReportCommands(*main);
    ProvideSettingsCommand(*main);
}

void ProgramShell::wireRoad()
{
    MainWindow &main = *main_;
    OperatorServices &operators = main.operatorServices();
    RoadUi ui;
    ui.resetOperator = [&operators] { operators.userInfo() = data::UserInfo{}; };
    ui.leaveBase = [this] { language_->LeaveBase(); };
    ui.chooseBase = [this, &main] {
        BaseChooser chooser(*dm_, *messenger_);
        chooser.setHelp([&main] { main.helpServices().HelpItemClick(); });
        // While the chooser is up, help is about choosing a base.
        const QString topic = main.HelpTopic();
        main.setHelpTopic(QStringLiteral("zarstart.htm"));
        const QString answer = chooser.Execute();
        main.setHelpTopic(topic);
        return answer;
    };
    ui.runSplash = [this](const std::function<data::StartupResult(data::StartupSink *)> &checks) {
        SplashWindow splash;
        splash.setVersion(dm_->VersionText);
        splash.setSoundPlayer(
            [](const QString &file) { platform::SoundPlayer::instance().PlaySoundFile(file); });
        return splash.Execute(checks);
    };
    ui.baseEntered = [&main](const QString &folder) { main.setBaseFolder(folder); };
    ui.messageSounds = [this](const gui::MessageSoundSettings &sounds) {
        messenger_->setSoundSettings(sounds);
    };
    ui.login = [&operators] { return operators.Login(); };
    ui.applyOperator = [&operators, &main] {
        operators.ApplyOperator();
        main.setGroupView(true);
        return operators.userInfo().name;
    };
    ui.showWindow = [&main] {
        main.move(0, 0);
        main.show();
    };
    ui.applyPanelSettings = [this, &main](const PanelSettings &panel) {
        main.applyPanelSettings(panel);
        main.helpServices().setShellSettings(settings_.get());
        // The settings may have been rebuilt by the checks: their sounds are read again.
        if (dm_->TableSet.isOpen())
            messenger_->setSoundSettings(gui::ReadMessageSoundSettings(*dm_->TableSet.get()));
    };
    ui.setCaption = [&main](const QString &caption) { main.setWindowTitle(caption); };
    ui.compileMainCalc = [this] { return language_->CompileAtStart(); };
    ui.buildMenus = [&operators] { operators.BuildMenus(); };
    ui.showStatusBar = [&operators] { operators.ShowStatusBar(); };
    ui.maximize = [&main] {
        // Without a window manager maximising does nothing; the screen's work area is the same.
        // With one, this is where the window comes back to, frame and all, when restored.
        gui::FillWorkArea(&main);
        main.showMaximized();
    };
    ui.openEmployeeList = [&main] { main.runCommand(QStringLiteral("SprRabExecute")); };
    ui.relayoutPanel = [&main] { main.relayoutWindowPanel(); };
    ui.openGuide = [&main] { main.helpServices().StartItemClick(); };
    ui.placement = [&main] {
        const QRect g = main.geometry();
        return platform::SettingsStore::placementText(g.top(), g.left(), g.height(), g.width(),
                                                      main.isMaximized());
    };
    ui.playSound = [](const QString &file) {
        platform::SoundPlayer::instance().PlaySoundFile(file);
    };
    ui.askExit = [&main] { return main.helpServices().confirmExit(); };

    const QString programDir = QCoreApplication::applicationDirPath();
    const QString emptyBase = data::DistributedBaseFolder(programDir);
    road_ = std::make_unique<StartupRoad>(*dm_, *store_, std::move(ui),
                                          QCoreApplication::applicationFilePath(),
                                          data::HasBase(emptyBase) ? emptyBase : QString());
    main.setCloseHandlers([this] { return road_->FormCloseQuery(); },
                          [this] { road_->FormClose(); });
    main.setEnterBaseAgain([this](const QString &safetyArchive) {
        const auto enter = [this] { return road_->EnterAgain() == StartupRoad::Outcome::Started; };
        if (payroll::EnterAgainOrPutSafetyBack(*dm_, dm_->messenger(), safetyArchive, enter,
                                               QDate::currentDate()))
            return true;
        // As a start that refuses: the messages have told the user; the program ends.
        if (const QString reason = road_->endReason(); !reason.isEmpty())
            std::fprintf(stderr, "Мардиан: запуск прерван: %s\n", qPrintable(reason));
        QCoreApplication::exit(1);
        return false;
    });
}

int ProgramShell::exec()
{
    // The road runs from inside the message loop, as the window's first showing does, so the
    // modal chooser, splash and login have a loop to run in.
    int code = 0;
    bool ended = false;
    // The chooser and the splash close before the main window shows: that must not end the
    // program.
    QApplication::setQuitOnLastWindowClosed(false);
    QTimer::singleShot(0, this, [this, &code, &ended] {
        const bool started = road_->FormShow() == StartupRoad::Outcome::Started;
        QApplication::setQuitOnLastWindowClosed(true);
        if (!started) {
            ended = true;
            code = road_->FormShow() == StartupRoad::Outcome::NoBaseChosen ? 0 : 1;
            // The messages have told the user; the error output tells whoever started it.
            if (const QString reason = road_->endReason(); !reason.isEmpty())
                std::fprintf(stderr, "Мардиан: запуск прерван: %s\n", qPrintable(reason));
            QCoreApplication::exit(code);
        }
    });
    const int result = QApplication::exec();
    return ended ? code : result;
}

} // namespace app
