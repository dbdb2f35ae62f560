// The settings of the open base that the help menu's windows and the closing of the main window
// read and write: whether the quick-start guide opens at start (ZSETUP.START1) and whether the
// program asks before it ends (ZSETUP.CLOSEMSG).
//
// The data module implements this over the settings table of the base; until a base is open the
// program keeps the values in memory (MemoryShellSettings).
#pragma once

namespace app {

class ShellSettings
{
public:
    virtual ~ShellSettings() = default;

    // START1: the guide opens when the program starts.
    virtual bool showGuideAtStart() const = 0;
    // Writes START1 (edit and post); false when the settings could not be written.
    virtual bool setShowGuideAtStart(bool show) = 0;
    // CLOSEMSG: closing the main window asks through the exit window.
    virtual bool askBeforeExit() const = 0;
};

class MemoryShellSettings : public ShellSettings
{
public:
    bool showGuideAtStart() const override { return showGuide_; }
    bool setShowGuideAtStart(bool show) override
    {
        showGuide_ = show;
        return true;
    }
    bool askBeforeExit() const override { return askBeforeExit_; }
    void setAskBeforeExit(bool ask) { askBeforeExit_ = ask; }

private:
    bool showGuide_ = false;
    bool askBeforeExit_ = false;
};

} // namespace app
