// The rules of the program settings window without a window: the base's settings row (ZSETUP,
// first row) as the window shows it, the look of the window panel and of hints, the list of
// information bases with its four start-up flags, and the edit-stop month.
//
// The window fills its controls from values(), hands every change back through the setters
// and asks save() on "Сохранить". The settings row is written in one edit; the list's flags are
// written after it, into characters 1-4 of FLAGS of the list's first row (5-10 are kept).
// Nothing is written before save(), and nothing is reported as saved that was not.
#pragma once

#include "app/panel_settings.h"
#include "app/startup/base_list_editor.h"
#include "data/table_object.h"

#include <QDate>
#include <QString>

#include <array>

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace app {

class ShellSettings;

// The codes a settings row shows for an empty or 0 payment type.
constexpr int kDefaultVop1 = 299; // debt owed by the organisation
constexpr int kDefaultVop2 = 325; // debt owed by the employee
constexpr int kDefaultVop3 = 296; // accruals from another employer
constexpr int kDefaultVop4 = 100; // taxable income
constexpr int kDefaultPanelLength = 150;

// The edited fields of the settings row, with the defaults shown already applied.
struct SettingsValues
{
    std::array<int, 4> vop = {kDefaultVop1, kDefaultVop2, kDefaultVop3, kDefaultVop4};
    bool VOPDEL = false;
    bool VOPFIND = false;
    bool IGNOREST = false;
    bool CLOSEMSG = false;
    // PANELOR, PANELHV, PANELLEN, PANELH, PANELVIEW, CORNERS, COLORBUT, MSGBOLD, TABDRAG,
    // COLORWIN, HINT, CORNER and COLORHINT. COLORHINT 0 stands for the system's tooltip colour.
    PanelSettings panel;
    // The list's start-up flags: ask for the base, add, edit, delete.
    std::array<bool, 4> startFlags = {true, true, true, false};
};

// What "Сохранить" achieved.
struct SettingsSaveResult
{
    bool settingsWritten = false;
    bool flagsWritten = false;
    bool ok() const { return settingsWritten && flagsWritten; }
};

class SettingsForm
{
public:
    // `shell` reads the exit question (CLOSEMSG) as the closing of the main window does.
    SettingsForm(data::TDMform &dm, ShellSettings &shell, common::Messenger &messenger);
    ~SettingsForm();
    SettingsForm(const SettingsForm &) = delete;
    SettingsForm &operator=(const SettingsForm &) = delete;

    // Reads the settings row and opens the base list; false when the settings cannot be read
    // (said through the messenger). A base list that cannot be opened leaves its page empty.
    bool load();

    const SettingsValues &values() const { return values_; }
    // The values as last read from the table: what closing without saving falls back to.
    const SettingsValues &storedValues() const { return stored_; }
    SettingsValues &edit() { return values_; }

    // Whether the table has the logical field IGNOREST; without it the box is disabled and
    // nothing is written for it.
    bool ignoreStaffAvailable() const { return hasIgnoreSt_; }

    // The name of a payment type as typed: NAMEO from SPRVOP, empty for an unknown code.
    QString vopName(const QString &typed);
    static int codeOf(const QString &typed);

    // ---- the look ----
    // The text direction is chosen only for a panel on the left or the right.
    static bool textDirectionEnabled(int position) { return position == 2 || position == 3; }
    // The balloon's corner only for balloon hints.
    static bool cornerEnabled(int hint) { return hint == 1; }
    // Sets the hint style; standard hints take the corner "Нет".
    void setHint(int hint);
    // The widest side panel: a third of the screen width.
    static int maxPanelLength(int screenWidth) { return screenWidth / 3; }

    // ---- the base list ----
    BaseListEditor &baseList() { return list_; }
    bool baseListOpen() const { return table_.isOpen(); }
    std::vector<BaseEntry> bases();
    // Two or more bases: the user is always asked for one, and the box cannot be cleared.
    bool askFlagForced();
    // The last base is never deleted.
    bool deleteEnabled();
    // Applies the base-count rule to the flags (after the list changed).
    void applyBaseCountRule();
    // Deletes the entry (the list's settings move to the new first row); false after a failure.
    bool removeBase(uint32_t recno);

    // ---- the edit-stop month ----
    // The 1st of the month; initially the month before the pay month.
    QDate stopMonth() const { return stopMonth_; }
    // The latest month it may reach: the month before the pay month.
    QDate stopMonthLimit() const;
    bool canRaiseStopMonth() const { return stopMonth_ < stopMonthLimit(); }
    void raiseStopMonth();
    void lowerStopMonth();

    // Writes the settings row, then the list's flags. Every failure is said through the
    // messenger, naming what was and was not written.
    SettingsSaveResult save();

    // Closes the base list (the window closes it whenever it closes).
    void closeBaseList();

private:
    bool writeSettingsRow(QString &error);
    bool writeStartFlags(QString &error);
    void readStartFlags();

    data::TDMform &dm_;
    ShellSettings &shell_;
    common::Messenger &messenger_;
    data::TableObject table_{QStringLiteral("TableBase")};
    BaseListEditor list_;
    SettingsValues values_;
    SettingsValues stored_;
    bool hasIgnoreSt_ = false;
    QDate stopMonth_;
};

} // namespace app
