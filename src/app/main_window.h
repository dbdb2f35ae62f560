// The main window: a multiple-document window whose child windows (lists, entry windows,
// documents) live in a window area, with the panel of tabs through which the user switches,
// restores, minimises, maximises and closes them. It is the host of every child window
// (gui::WindowHost, whose header gives the panel protocol binding on every child).
#pragma once

#include "app/panel_settings.h"
#include "app/window_panel_rules.h"
#include "gui/window_host.h"

#include <QDate>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QMdiArea;
class QMenu;
class QAction;
class QProgressBar;

namespace gui {
class ChildWindow;
class ProgressWindow;
class Services;
} // namespace gui

namespace app {

class HelpServices;
class OperatorServices;
class WindowPanel;

class MainWindow : public QMainWindow, public gui::WindowHost
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QMdiArea *mdiArea() const { return mdiArea_; }
    WindowPanel *windowPanel() const { return panel_; }
    QWidget *colorStrip() const { return strip_; }

    // gui::WindowHost
    void AddChild(gui::ChildWindow &child) override;
    void RemoveWindowTab(int handle) override;
    bool CloseChildWindows(gui::ChildWindow *except = nullptr) override;
    bool EnterBaseAgain(const QString &safetyArchive = {}) override;
    QList<gui::ChildWindow *> childWindows() const override;
    bool ShowOpenChild(const QString &formId, const QString &key) override;
    bool ShowOpenDoc(const QString &kind, const QString &key) override;
    QString HelpTopic() const override { return helpTopic_; }
    void setHelpTopic(const QString &topic) override { helpTopic_ = topic; }
    void ShowHelp() override;
    bool GroupView() const override { return groupView_; }
    void setGroupView(bool on) override { groupView_ = on; }
    const data::UserInfo &userInfo() const override;
    data::TDMform *dataModule() const override;
    common::Messenger &messenger() const override;
    QProgressBar *ProgressGauge() override;
    void giveBackProgressGauge() override;
    gui::ProgressWindow &progressWindow() override { return *progressWindow_; }
    gui::Services &services() override { return *services_; }
    void ShowPayMonth() override;
    void ShowStatusBar() override;
    lang::MainCalculation *mainCalculation() const override { return mainCalculation_; }
    QString baseFolder() const override { return baseFolder_; }
    void restoreBaseFolder() override;

    // The main calculation the shell's language holds.
    void setMainCalculation(lang::MainCalculation *calculation) { mainCalculation_ = calculation; }

    // Help, the quick-start guide, the update check, the about box, the calculator and the exit
    // question.
    HelpServices &helpServices() const { return *help_; }
    // The logged-in operator, his menus and toolbar, the status bar and the lock.
    OperatorServices &operatorServices() const { return *operators_; }

    // The window's commands by their handler names ("RasPerItemClick"). Windows that offer a
    // command as a link (the quick-start guide) find it here; a command not registered is not
    // available yet.
    void setCommand(const QString &name, std::function<void()> run);
    bool hasCommand(const QString &name) const;
    // Runs the command; false when there is none of that name.
    bool runCommand(const QString &name) override;

signals:
    // A command was registered or replaced: its menu item and button may become available.
    void commandsChanged();

public:
    // Panel operations.
    void AddWindowTabs();
    void ActivateWindowTab(int handle);
    void SizeWindowTabs();
    void ActionCloseAllExecute();

    // Closing through the start-up road: `query` decides whether the window may close (it asks
    // the exit question itself), `closing` runs when it does. Without them the exit question
    // alone decides.
    void setCloseHandlers(std::function<bool()> query, std::function<void()> closing)
    {
        closeQuery_ = std::move(query);
        closing_ = std::move(closing);
    }

    // What entering the base again runs once the children are closed: the start-up road from
    // its checks (the shell sets it); true when the base is open again.
    void setEnterBaseAgain(std::function<bool(const QString &safetyArchive)> enter)
    {
        enterBaseAgain_ = std::move(enter);
    }

    // The folder of the open base, made current again whenever the user picks a tab. The
    // start-up road sets it once the base folder is current.
    void setBaseFolder(const QString &folder) { baseFolder_ = folder; }

    // The look of the panel.
    void LayoutWindowPanel(int position, int orientation, int height, int width);
    void SetPanelStyle(int panelView);
    void SetHintStyle(int mode, int corner, quint32 color);
    void setWindowColor(quint32 colorWin);
    QColor windowColor() const { return windowColor_; }
    // The settings as the start-up road applies them when it has read ZSETUP, and the second
    // layout pass it makes once the window is maximised (kept height clamped to 27..55).
    void applyPanelSettings(const PanelSettings &settings);
    void relayoutWindowPanel();
    const PanelLayout &panelLayout() const { return layout_; }

    // The commands of the panel's context menu, for the active child.
    QMenu *panelMenu() const { return panelMenu_; }
    void updatePanelMenu();
    // The "Окна" menu: its three commands, then the open child windows (the active one checked;
    // choosing one brings it forward), listed anew each time the menu opens.
    QMenu *windowMenu() const { return windowMenu_; }
    void updateWindowMenu();

    // The edit-stop date set by the program settings window (the 1st of a month): held for the
    // running program only, never stored; no window refuses edits by it.
    QDate editStopDate() const { return editStopDate_; }
    void setEditStopDate(const QDate &date) { editStopDate_ = date; }

    // Balloon hints and their corner as last set (balloons are drawn as ordinary tool tips).
    int hintMode() const { return hintMode_; }
    int hintCorner() const { return hintCorner_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindowMenu();
    void buildProgressGauge();
    void buildPanelMenu();
    void placePanel();
    gui::ChildWindow *childByHandle(int handle) const;
    gui::ChildWindow *activeChild() const;
    void bringForward(gui::ChildWindow *child);
    void onTabPicked(int handle);
    void onSubWindowActivated();

    QMdiArea *mdiArea_;
    WindowPanel *panel_;
    QWidget *strip_;
    QMenu *panelMenu_ = nullptr;
    QAction *restoreAction_ = nullptr;
    QAction *minimizeAction_ = nullptr;
    QAction *maximizeAction_ = nullptr;
    QAction *closeAction_ = nullptr;
    QAction *closeAllAction_ = nullptr;
    QMenu *windowMenu_ = nullptr;
    QList<QAction *> windowListActions_;

    QString helpTopic_ = QStringLiteral("zarmain.htm");
    bool groupView_ = false;
    // A borrower's window may take the gauge with it when it goes; a new one is made then.
    QPointer<QProgressBar> gauge_;
    std::unique_ptr<gui::ProgressWindow> progressWindow_;
    gui::Services *services_ = nullptr;
    HelpServices *help_ = nullptr;
    OperatorServices *operators_ = nullptr;
    std::map<QString, std::function<void()>> commands_;
    std::function<bool()> closeQuery_;
    std::function<void()> closing_;
    std::function<bool(const QString &safetyArchive)> enterBaseAgain_;
    QString baseFolder_;
    lang::MainCalculation *mainCalculation_ = nullptr;
    PanelLayout layout_;
    TabStyle tabStyle_ = TabStyle::RoundCorners;
    QColor windowColor_;
    int hintMode_ = 0;
    int hintCorner_ = 0;
    QDate editStopDate_;
    // ZSETUP values kept for the second layout pass.
    int keptPosition_ = 0;
    int keptOrientation_ = 0;
    int keptWidth_ = 0;
    int keptHeight_ = 0;
};

} // namespace app
