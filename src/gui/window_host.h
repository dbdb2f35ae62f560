// What a child window needs of the window that hosts it: the main window of the program, or a
// small fake in tests. app::MainWindow implements it; gui_testkit's FakeWindowHost is the fake.
//
// Every window of reports, lists and payroll stands on this interface and never on the main
// window itself, so those libraries do not link the shell. The panel protocol is the host's:
//  1. a child starts without a tab (tag 0); its Execute ends with ChildWindow::showInHost, which
//     hands it to AddChild: the child joins the window area, is shown and gets its tab;
//  2. when the child becomes active, its tab becomes the current tab and its help topic the
//     current topic (the host watches this itself);
//  3. when the child is destroyed, it calls RemoveWindowTab with its handle.
// A command that opens a window first asks ShowOpenChild (ShowOpenDoc for list windows) and
// creates a new window only when nothing was brought forward.
#pragma once

#include <QList>
#include <QString>

class QProgressBar;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
struct UserInfo;
} // namespace data
namespace lang {
class MainCalculation;
}

namespace gui {

class ChildWindow;
class ProgressWindow;
class Services;

class WindowHost
{
public:
    virtual ~WindowHost() = default;

    // ---- the children and their tabs ----

    // The last steps of a child's Execute: the child gets its instance name (the form id, then
    // the form id with "_1", "_2" ... while another window of the form is open), joins the
    // window area, is shown and made active, and gets its tab.
    virtual void AddChild(ChildWindow &child) = 0;
    // The child with this handle is going away: its tab goes. An unknown handle does nothing.
    virtual void RemoveWindowTab(int handle) = 0;
    // The open children, first opened first.
    virtual QList<ChildWindow *> childWindows() const = 0;
    // Brings forward (restoring a minimised one) every open child of the form whose key equals
    // `key`, or every child of the form when `key` is empty; true when one was found.
    virtual bool ShowOpenChild(const QString &formId, const QString &key) = 0;
    // The same for list windows, by their kind and key compared exactly (an empty key matches
    // a list opened without a key).
    virtual bool ShowOpenDoc(const QString &kind, const QString &key) = 0;

    // Closes every open child but `except` (nullptr: every one), the last opened first, as the
    // window menu's "Закрыть все" does. False when a child refused to close (it asked its user
    // and stays open). Operations that replace the base's files call it before they begin.
    virtual bool CloseChildWindows(ChildWindow *except = nullptr) = 0;
    // Enters the open base again after its files were replaced (a restore, the pay-month
    // roll-back): every child window closed, the start-up road run again from its start-up
    // checks, which finish an interrupted replace and ask the login anew (USERS may have
    // changed), then the tables opened, the caption and status bar with the base's pay month,
    // the main calculation compiled for that month, and the menus, toolbar and rights built from
    // the base's MASSOT, SYSFILE and USERS. True when the base is open again. False when the
    // start refused (the login given up, a table missing): its messages were shown and the
    // program ends, as a start that refuses does, unless `safetyArchive` (relative to the base)
    // names the archive the operation wrote of the base before: then the user is offered to put
    // it back and the base is entered once more.
    virtual bool EnterBaseAgain(const QString &safetyArchive = {}) = 0;

    // ---- what every window reads ----

    // The help topic F1 shows: the active child's, else the main window's own.
    virtual QString HelpTopic() const = 0;
    virtual void setHelpTopic(const QString &topic) = 0;
    // Shows the current help topic in the help viewer (a window's "Справка" button).
    virtual void ShowHelp() = 0;
    // Whether lists of employees, persons and payment types show their group tree (on after
    // the login).
    virtual bool GroupView() const = 0;
    virtual void setGroupView(bool on) = 0;
    // The logged-in operator: level, rights and layout choice.
    virtual const data::UserInfo &userInfo() const = 0;
    // The data module of the open base; nullptr only before a base is open.
    virtual data::TDMform *dataModule() const = 0;
    // How windows ask the user (callouts in the program, a scripted fake in tests).
    virtual common::Messenger &messenger() const = 0;
    // The windows of the other subsystems.
    virtual Services &services() = 0;

    // ---- the main window's own parts that windows use ----

    // Runs a command of the main window by its handler name ("EndItemClick"), as its menu item
    // does; false when the host has no such command.
    virtual bool runCommand(const QString &name) = 0;

    // The main window's progress gauge. A long operation may take it into its own status bar
    // for the run (GaugeLoan does that) and must give it back at the end or when its window
    // closes; it is hidden while nobody uses it.
    virtual QProgressBar *ProgressGauge() = 0;
    // Puts the gauge back in its place on the main window, hidden.
    virtual void giveBackProgressGauge() = 0;
    // The progress window every subsystem shares for its long runs.
    virtual ProgressWindow &progressWindow() = 0;
    // The pay month changed: the caption and the status bar's month follow it.
    virtual void ShowPayMonth() = 0;
    // Organisation, pay month, workstation, operator and version in the status bar, read anew.
    virtual void ShowStatusBar() = 0;
    // The main pay calculation the program holds, compiled at start (month closing compiles it
    // again for the new month); nullptr before the language is set up.
    virtual lang::MainCalculation *mainCalculation() const = 0;
    // The open base's folder. The process works in it; picking a tab makes it current again,
    // and a window that had to change the current folder calls restoreBaseFolder.
    virtual QString baseFolder() const = 0;
    virtual void restoreBaseFolder() = 0;
};

} // namespace gui
