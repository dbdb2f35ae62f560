// The program as a whole: the table engine with its start-up defaults, the messenger, the data
// module, the main window, the index-rebuild window, the algorithm language over the open base
// with the process's report workspace, and the start-up road that joins them. The road runs
// when the main window is first shown; closing the window goes through the road's closing steps.
#pragma once

#include "app/shell_settings.h"
#include "gui/message_sounds.h"

#include <QObject>
#include <QString>

#include <memory>

namespace xbase {
class Environment;
}
namespace data {
class TDMform;
}
namespace platform {
class SettingsStore;
}
namespace reports {
class ReportWorkspace;
}
namespace gui {
class CalloutMessenger;
class ProgressWindow;
} // namespace gui

namespace app {

class BaseLanguage;
class DialogFileChooser;
class MainWindow;
class StartupRoad;

// START1 and CLOSEMSG read from and written into the open base's settings table.
class BaseShellSettings : public ShellSettings
{
public:
    explicit BaseShellSettings(data::TDMform &dm) : dm_(dm) {}
    bool showGuideAtStart() const override;
    bool setShowGuideAtStart(bool show) override;
    bool askBeforeExit() const override;

private:
    bool flag(const char *field) const;
    data::TDMform &dm_;
};

class ProgramShell : public QObject
{
public:
    ProgramShell();
    ~ProgramShell() override;

    // Shows the main window, walks the road and runs the message loop; the exit code.
    int exec();

    MainWindow &mainWindow() const { return *main_; }
    // The language over the open base with the main calculation compiled at start.
    BaseLanguage &language() const { return *language_; }

private:
    void setUpEngine();
    void wireRoad();
    // The messenger, the file chooser and the report workspace of the programs the user runs.
    void setUpLanguage();
    // The operations of the subsystems: the finishers of their interrupted work and the main
    // window's commands that open their windows.
    void registerOperations();
    // The message sounds of the open base's settings.

    std::unique_ptr<xbase::Environment> env_;
    std::unique_ptr<gui::CalloutMessenger> messenger_;
    std::unique_ptr<data::TDMform> dm_;
    std::unique_ptr<platform::SettingsStore> store_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<gui::ProgressWindow> indexForm_;
    std::unique_ptr<BaseShellSettings> settings_;
    std::unique_ptr<DialogFileChooser> fileChooser_;
    std::unique_ptr<BaseLanguage> language_;
    std::unique_ptr<reports::ReportWorkspace> workspace_;
    std::unique_ptr<StartupRoad> road_;
};

} // namespace app
