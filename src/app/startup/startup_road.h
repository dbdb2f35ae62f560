// The start-up road: what the main window does the first time it is shown, step by step, from
// the base list to the open base with its menus, and what it does when it closes.
//
// The road is logic only. Everything that needs a window (the base chooser, the splash window,
// the login, the menus, the status bar, the quick-start guide) comes in as a RoadUi hook, so
// the whole road also runs without a screen. A hook that is not set is a step another part of
// the program has not supplied: the road goes on without it.
//
// Ending: a road that cannot go on (no base chosen, the start refused, a table missing) answers
// an outcome other than Started and runs no later step; the caller ends the program. Messages
// have been shown by then, except for "no base chosen", which ends silently.
#pragma once

#include "app/panel_settings.h"

#include "data/startup_checks.h"
#include "gui/message_sounds.h"

#include <QString>

#include <functional>
#include <memory>

namespace data {
class TDMform;
}
namespace platform {
class SettingsStore;
}
namespace lang {
class BaseWorkAreas;
class MainCalculation;
} // namespace lang

namespace app {

struct RoadUi
{
    // Step 1: the operator state as before any login.
    std::function<void()> resetOperator;
    // Step 7: the base chooser; the folder of the chosen base, empty when none was chosen.
    std::function<QString()> chooseBase;
    // Step 8: the base folder is now the current folder (with a trailing separator); the main
    // window makes it current again whenever the user picks a tab.
    std::function<void(const QString &folder)> baseEntered;
    // Entering the base again: the base's tables are about to be closed and its files may have
    // been replaced; whatever stands on them (the language's work areas) lets go of them.
    std::function<void()> leaveBase;
    // Step 9: the splash window around the checks: runs `checks` with its own progress sink
    // (the checks call `login` when the base is protected) and answers their result. Unset:
    // the checks run without a window.
    using Checks = std::function<data::StartupResult(data::StartupSink *)>;
    // Step 9, before the checks: the message sounds of the chosen base's settings, so that the
    // checks' own messages play them.
    std::function<void(const gui::MessageSoundSettings &)> messageSounds;
    std::function<data::StartupResult(const Checks &checks)> runSplash;
    // The login window: true when an operator logged in. Unset: nobody can log in.
    std::function<bool()> login;
    // Step 10: the operator's level and rights applied to the menus, the grouped list view on;
    // returns his login name.
    std::function<QString()> applyOperator;
    // Step 11: the window shown at the top left.
    std::function<void()> showWindow;
    // Step 14: the window panel's look read from the settings.
    std::function<void(const PanelSettings &)> applyPanelSettings;
    // Step 15: the caption.
    std::function<void(const QString &)> setCaption;
    // Step 17: compiles the main calculation; the compile error's text, empty when none.
    std::function<QString()> compileMainCalc;
    // Step 18: the menus and toolbar built from the base.
    std::function<void()> buildMenus;
    // Step 21.
    std::function<void()> showStatusBar;
    // Step 22.
    std::function<void()> maximize;
    // Step 24: the panel laid out again with the kept values, once the window is maximised.
    std::function<void()> relayoutPanel;
    // Step 23: the employee list, as the toolbar button opens it.
    std::function<void()> openEmployeeList;
    // Step 27: the quick-start guide.
    std::function<void()> openGuide;

    // Closing: the window's placement as "top,left,height,width".
    std::function<QString()> placement;
    // Closing: a sound file to play.
    std::function<void(const QString &)> playSound;
    // Closing: the exit question; true lets the program end (child windows are closed by then).
    std::function<bool()> askExit;
};

class StartupRoad
{
public:
    enum class Outcome
    {
        Started,      // the main window of the base is ready
        NoBaseChosen, // the chooser was left without a choice: end without a message
        Refused,      // the checks or the login refused the start (messages shown)
        Failed,       // a table or folder could not be made or opened (message shown)
    };

    // `programFolder` is the data module's program folder (the data root); `emptyBase` the
    // empty base that comes with the program, copied into the data root when it has none
    // (empty: nothing is copied); `executablePath` is written as TalvecZar1.
    StartupRoad(data::TDMform &dm, platform::SettingsStore &store, RoadUi ui,
                QString executablePath, QString emptyBase);
    ~StartupRoad();
    StartupRoad(const StartupRoad &) = delete;
    StartupRoad &operator=(const StartupRoad &) = delete;

    // The road, all 27 steps in their order. Runs once; a second call answers the first result.
    Outcome FormShow();
    // Enters the base the road started on again, after its files were replaced (a restore, the
    // pay-month roll-back): the operator is forgotten, every table closed, and the road runs
    // again from its start-up checks (step 9: recovery, checks, login) to its end. Only after a
    // road that started; its outcome is the road's from then on, so a program whose re-entry
    // was refused ends as a refused start does (closing it asks nothing and writes nothing).
    Outcome EnterAgain();

    // Closing, asked by the user or the system: writes the placement, plays the exit sound when
    // the settings name one and, when the settings ask for it, puts the exit question. True when
    // the window may close.
    bool FormCloseQuery();
    // The window closes: the current employee and payment type go into the settings.
    void FormClose();
    // TNZAP := SPRRAB.TN of the current employee, VOPZAP := SPRVOP.VOP of the current payment
    // type. A failure says "Не могу записать в SETUP" and closing goes on.
    void SaveLastPosition();

    // What the road read and found.
    bool askedForBase() const { return askedForBase_; }
    const QString &basePath() const { return basePath_; }
    const QString &caption() const { return caption_; }
    int payYear() const { return payYear_; }
    int payMonth() const { return payMonth_; }
    bool showGuide() const { return start1_; }
    const PanelSettings &panelSettings() const { return panel_; }
    const QString &startupError() const { return startupError_; }
    const data::StartupResult &checksResult() const { return checks_; }
    // Why a road that did not start ended, in a few words for the program's error output (the
    // user has seen the messages by then); empty when it started or no base was chosen.
    QString endReason() const;

    // "Расчет зарплаты за <месяц> <год> года".
    static QString CaptionFor(int year, int month);

private:
    Outcome run();
    // Steps 9 to 27, on the base entered.
    Outcome fromChecks();
    bool prepareList();
    bool chooseBase(Outcome &outcome);
    bool enterBase();
    bool runChecks();
    gui::MessageSoundSettings baseMessageSounds() const;
    void applyOperator();
    bool openParm();
    bool readSettings();
    bool openMainTables();
    void compileMainCalc();
    void registerWorkstation();
    void finish();
    bool openSettings();

    data::TDMform &dm_;
    platform::SettingsStore &store_;
    RoadUi ui_;
    QString executablePath_;
    QString emptyBase_;

    bool ran_ = false;
    bool entered_ = false; // the first start entered the base
    Outcome outcome_ = Outcome::Failed;
    bool askedForBase_ = false;
    QString basePath_;
    data::StartupResult checks_;
    QString caption_;
    int payYear_ = 0;
    int payMonth_ = 0;
    bool start1_ = false;
    PanelSettings panel_;
    QString startupError_;
};

// The algorithm language over the open base for the life of the program: its work areas, which
// every program the user runs reads and writes, and the main calculation, compiled once at start
// and kept. The data module must outlive it.
class BaseLanguage
{
public:
    explicit BaseLanguage(data::TDMform &dm);
    ~BaseLanguage();
    BaseLanguage(const BaseLanguage &) = delete;
    BaseLanguage &operator=(const BaseLanguage &) = delete;

    // Step 17: the work areas installed over the open base, then the main calculation found and
    // compiled. The compile error's text, empty when it compiled; a missing algorithm has shown
    // its own message and answers empty, so nothing is shown twice.
    QString CompileAtStart();

    // The base's tables are about to go (entering the base again): the work areas over them go
    // first; the next CompileAtStart installs them anew.
    void LeaveBase();

    lang::MainCalculation &mainCalculation() { return *calc_; }

private:
    void installWorkAreas();

    data::TDMform &dm_;
    std::unique_ptr<lang::BaseWorkAreas> areas_;
    std::unique_ptr<lang::MainCalculation> calc_;
};

} // namespace app
