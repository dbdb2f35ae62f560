// A small host for child windows in tests: it keeps the children it is given as plain windows,
// gives each a tab (a caption by handle), and answers the look-ups as the main window does.
// Tests of every window library link it (gui_testkit) instead of the program's shell.
#pragma once

#include "common/messenger.h"
#include "data/user_info.h"
#include "gui/progress_window.h"
#include "gui/services.h"
#include "gui/window_host.h"

#include <QPointer>
#include <QProgressBar>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace gui {

class FakeWindowHost : public WindowHost
{
public:
    FakeWindowHost();
    ~FakeWindowHost() override;

    void AddChild(ChildWindow &child) override;
    void RemoveWindowTab(int handle) override;
    bool CloseChildWindows(ChildWindow *except = nullptr) override;
    // Counts the calls and answers `enterAgainAnswer`; `enterAgain`, when set, runs first.
    bool EnterBaseAgain(const QString &safetyArchive = {}) override;
    QList<ChildWindow *> childWindows() const override;
    bool ShowOpenChild(const QString &formId, const QString &key) override;
    bool ShowOpenDoc(const QString &kind, const QString &key) override;
    QString HelpTopic() const override { return helpTopic; }
    void setHelpTopic(const QString &topic) override { helpTopic = topic; }
    void ShowHelp() override { helpShown.append(helpTopic); }
    bool GroupView() const override { return groupView; }
    void setGroupView(bool on) override { groupView = on; }
    const data::UserInfo &userInfo() const override { return user; }
    data::TDMform *dataModule() const override { return dm; }
    common::Messenger &messenger() const override { return messages; }
    QProgressBar *ProgressGauge() override { return gauge.get(); }
    void giveBackProgressGauge() override;
    ProgressWindow &progressWindow() override { return progress; }
    Services &services() override { return serviceSet; }
    void ShowPayMonth() override { ++payMonthShown; }
    void ShowStatusBar() override { ++statusBarShown; }
    lang::MainCalculation *mainCalculation() const override { return calculation; }
    QString baseFolder() const override { return folder; }
    void restoreBaseFolder() override { ++baseFolderRestored; }
    // Records the command and answers true.
    bool runCommand(const QString &name) override
    {
        commandsRun.append(name);
        return true;
    }

    // The tabs by handle, in the order they were made: the caption each got.
    std::map<int, QString> tabs;
    // The window brought forward last by a look-up (nullptr when none).
    QPointer<ChildWindow> broughtForward;
    QString helpTopic = QStringLiteral("zarmain.htm");
    // The topics ShowHelp was asked to show, in order.
    QStringList helpShown;
    lang::MainCalculation *calculation = nullptr;
    bool groupView = true;
    data::UserInfo user;
    data::TDMform *dm = nullptr;
    mutable common::RecordingMessenger messages;
    std::unique_ptr<QProgressBar> gauge;
    ProgressWindow progress;
    Services serviceSet;
    int gaugeGivenBack = 0;
    int payMonthShown = 0;
    int statusBarShown = 0;
    QString folder;
    int baseFolderRestored = 0;
    QStringList commandsRun;
    int enteredAgain = 0;
    QString safetyArchiveOffered; // what the last EnterBaseAgain was given
    bool enterAgainAnswer = true;
    std::function<void()> enterAgain;

private:
    QList<QPointer<ChildWindow>> children_;
};

} // namespace gui
