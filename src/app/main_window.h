// The main window: a multiple-document window whose child windows (lists, entry windows,
// documents) live in a window area, with the panel of tabs through which the user switches,
// restores, minimises, maximises and closes them.
//
// Panel protocol, binding on every child window (ChildWindow does it):
//  1. a child starts without a tab (tag 0); its Execute ends with AddWindowTabs;
//  2. when it becomes active, its tab becomes the current tab (ActivateWindowTab);
//  3. when it is destroyed, its tab goes (RemoveWindowTab).
// A command that opens a window first asks ShowOpenChild (or ShowOpenDoc for lists) and creates
// a new window only when nothing was brought forward.
#pragma once

#include "app/panel_settings.h"
#include "app/window_panel_rules.h"

#include <QList>
#include <QMainWindow>

#include <functional>
#include <map>

class QMdiArea;
class QMenu;
class QAction;

namespace app {

class ChildWindow;
class HelpServices;
class OperatorServices;
class WindowPanel;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QMdiArea *mdiArea() const { return mdiArea_; }
    WindowPanel *windowPanel() const { return panel_; }
    QWidget *colorStrip() const { return strip_; }
    QList<ChildWindow *> childWindows() const;

    // The current help topic: the active child's, or the main window's own.
    QString HelpTopic() const { return helpTopic_; }
    void setHelpTopic(const QString &topic) { helpTopic_ = topic; }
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
    bool runCommand(const QString &name);

signals:
    // A command was registered or replaced: its menu item and button may become available.
    void commandsChanged();

public:
    // Panel operations.
    void AddWindowTabs();
    void ActivateWindowTab(int handle);
    void RemoveWindowTab(int handle);
    void SizeWindowTabs();
    bool ShowOpenChild(const QString &formId, const QString &key);
    bool ShowOpenDoc(const QString &kind, const QString &key);
    void ActionCloseAllExecute();

    // Closing through the start-up road: `query` decides whether the window may close (it asks
    // the exit question itself), `closing` runs when it does. Without them the exit question
    // alone decides.
    void setCloseHandlers(std::function<bool()> query, std::function<void()> closing)
    {
        closeQuery_ = std::move(query);
        closing_ = std::move(closing);
    }

    // The folder of the open base, made current again whenever the user picks a tab.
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

    // The object name for a new window of the form: the form identifier for the first, then
    // the identifier with "_1", "_2" ... while another window of the form is open.
    QString instanceName(const QString &formId) const;

    // The commands of the panel's context menu, for the active child.
    QMenu *panelMenu() const { return panelMenu_; }
    void updatePanelMenu();

    // Balloon hints and their corner as last set (balloons are drawn as ordinary tool tips).
    int hintMode() const { return hintMode_; }
    int hintCorner() const { return hintCorner_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindowMenu();
    void buildPanelMenu();
    void placePanel();
    ChildWindow *childByHandle(int handle) const;
    ChildWindow *activeChild() const;
    void bringForward(ChildWindow *child);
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

    QString helpTopic_ = QStringLiteral("zarmain.htm");
    HelpServices *help_ = nullptr;
    OperatorServices *operators_ = nullptr;
    std::map<QString, std::function<void()>> commands_;
    std::function<bool()> closeQuery_;
    std::function<void()> closing_;
    QString baseFolder_;
    PanelLayout layout_;
    TabStyle tabStyle_ = TabStyle::RoundCorners;
    QColor windowColor_;
    int hintMode_ = 0;
    int hintCorner_ = 0;
    // ZSETUP values kept for the second layout pass.
    int keptPosition_ = 0;
    int keptOrientation_ = 0;
    int keptWidth_ = 0;
    int keptHeight_ = 0;
};

} // namespace app
