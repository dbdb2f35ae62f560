// The help menu's services of the main window: the help viewer and F1, the quick-start guide,
// the update check, the about box, the product's web page, the formula calculator, and the
// exit window's part in closing the main window.
//
// What they need from the rest of the program comes in through setters, since the open base
// and the report runner are set up after the main window: the base's settings (START1,
// CLOSEMSG), the messenger, whether a report run is active, and how the payroll functions'
// period is set to the pay month.
#pragma once

#include "app/extras/formula_calculator.h"
#include "app/shell_settings.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

namespace common {
class Messenger;
}

namespace app {

class FormCalc;
class HelpViewer;
class MainWindow;

class HelpServices : public QObject
{
    Q_OBJECT
public:
    explicit HelpServices(MainWindow &main);
    ~HelpServices() override;

    HelpViewer &helpViewer() const { return *viewer_; }

    void setShellSettings(ShellSettings *settings);
    ShellSettings &shellSettings() const;
    void setMessenger(common::Messenger *messenger);
    common::Messenger &messenger() const;
    void setCalculatorHost(FormulaCalculator::Host host) { calcHost_ = std::move(host); }
    // The address of the update server; read from the program's settings when not set.
    void setUpdateAddress(const QString &address)
    {
        updateAddress_ = address;
        updateAddressSet_ = true;
    }
    QString updateAddress() const;
    // How the exit question is put; the exit window by default.
    void setExitQuestion(std::function<bool()> ask) { exitQuestion_ = std::move(ask); }
    // How a web page is opened; the desktop's browser by default. False when none started.
    void setPageOpener(std::function<bool(const QString &address)> open)
    {
        pageOpener_ = std::move(open);
    }

    // Commands.
    void HelpItemClick();
    void StartItemClick();
    void UpDateItemClick();
    void AboutItemClick();
    void ActionSiteExecute();
    void ActionCalcExecute();

    // The calculator (created on first use; it lives as long as the main window).
    FormCalc &calculator();

    // Closing the main window: true when it may close. With CLOSEMSG set the exit window asks;
    // "Да" closes every child window first.
    bool confirmExit();

private:
    void buildMenus();

    MainWindow &main_;
    std::unique_ptr<HelpViewer> viewer_;
    mutable MemoryShellSettings memorySettings_; // until the base's settings are given
    ShellSettings *settings_ = nullptr;
    mutable std::unique_ptr<common::Messenger> ownMessenger_; // made on first need
    common::Messenger *messenger_ = nullptr;
    FormulaCalculator::Host calcHost_;
    QString updateAddress_;
    bool updateAddressSet_ = false;
    std::function<bool()> exitQuestion_;
    std::function<bool(const QString &)> pageOpener_;
    QPointer<FormCalc> calculator_;
};

} // namespace app
