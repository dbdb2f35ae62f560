// The report and algorithm list without its widgets: the rows of MASSOT of one family on a
// cursor of the list's own (tag ot1, the order of NPP), one level of groups, and what the
// toolbar does to them: enter and leave a group, open, copy, delete, move up and down, and the
// rows the "Новый" and "Группа" dialogs write.
//
// The rows are read in one bounded walk of tag ot1 with the list's condition (list_rules.h)
// evaluated by the engine; the list keeps them as a vector and reads them again after every
// change it makes and whenever its window is activated. Inside a group the list shows a back
// row first when MASSOT has none of its family.
//
// Writes keep MASSOT whole whatever happens: a new or copied row is numbered and appended
// under the table's header lock, so two workstations never give one number twice, and is
// written in one post; a copy takes every memo as a new block; a move exchanges NPP of two rows
// both locked first, both or neither; a failed write is told in Russian and leaves no row
// half-written.
#pragma once

#include "data/table_object.h"
#include "reports/list/list_rules.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}
namespace xbase {
class Table;
}

namespace reports {

// Where the list's callouts point: the grid and the place of its current row.
struct CalloutPlace
{
    QObject *control = nullptr;
    int dx = 0;
    int dy = 0;
};

// The row "Продолжить" of the "Новый" dialog writes.
struct NewRowRequest
{
    qint64 NPP = 0;
    qint64 group = 0; // ID_GR
    QString kind;     // ID_OT
    QString name;     // NAMEOT
    int copyOf = 0;   // the MASSOT record copied with its memos (0: none)
};

class DefinitionList
{
public:
    // `kind` "ot" lists reports, anything else algorithms.
    DefinitionList(data::TDMform &dm, common::Messenger &messenger, const QString &kind);
    ~DefinitionList();
    DefinitionList(const DefinitionList &) = delete;
    DefinitionList &operator=(const DefinitionList &) = delete;

    const ListKindWords &words() const { return words_; }
    common::Messenger &messenger() const { return messenger_; }
    // Opens MASSOT on the list's cursor (read-only when this workstation may not write it) and
    // reads the top level with every row. False after a message when the table does not open.
    bool Load();
    void setCalloutPlace(std::function<CalloutPlace()> place) { place_ = std::move(place); }

    // ---- what is shown ----
    QString caption() const;
    QString filter() const;
    const std::vector<ListRow> &rows() const { return rows_; }
    int current() const { return current_; } // -1 for an empty list
    const ListRow *currentRow() const;
    void setCurrent(int index);
    // Makes the row of the record current; false when it is not shown.
    bool selectRecord(int recNo);
    ButtonStates buttons() const;
    qint64 group() const { return group_; } // the group shown, 0 at the top level
    bool mainMenuOnly() const { return mainMenuOnly_; }
    // "Только головное меню".
    void setMainMenuOnly(bool on);

    // ---- commands ----
    enum class EnterOutcome
    {
        Nothing,
        EnteredGroup,
        LeftGroup,
        OpenRow, // a definition or separator: the window runs Open
    };
    // Enter or a double click on the current row. Sets the group for new rows first.
    EnterOutcome Enter();

    enum class OpenOutcome
    {
        Nothing,
        EditGroup, // the "Группа" dialog over the current row
        Editor,    // the definition editor on the current row's record, remembered
    };
    // "Открыть", F4. A definition opens only while the definition editor is registered
    // (definition_editor_hook.h).
    OpenOutcome OpenCurrent();

    // "Копировать": asks, then appends a copy of the current row with a new number and makes it
    // current. False when nothing was written.
    bool Copy();
    // "Удалить", F8, Delete: the refusals, the confirmation, the delete mark.
    bool Delete();
    // "Переместить вверх" and "Переместить вниз".
    bool MoveUp() { return move(-1); }
    bool MoveDown() { return move(+1); }
    // The window was activated: the rows are read again and the row remembered by Open made
    // current.
    void Activate();
    // Reads the rows again, keeping the current record when it is still shown.
    void Refresh();

    // ---- the dialogs ----
    // The group new rows go to: the group entered with Enter, 0 after Enter on any other row.
    qint64 groupForNew() const { return groupForNew_; }
    // The number "№ п/п" starts with: NPP of the last row shown + 1, 0 for an empty list.
    qint64 defaultNpp() const;
    // Appends the row of the "Новый" dialog and makes it current when shown; its record number,
    // or 0 after a message.
    int AppendRow(const NewRowRequest &request);
    // "Продолжить" of the "Группа" dialog; false after a message.
    bool WriteGroup(int recNo, qint64 npp, const QString &name, bool mainMenu);
    // The largest NO_OT of the family + 1 (1 when it has no row), read on tag ot2. Throws the
    // engine's error.
    qint64 nextNumber();

private:
    void readRows();
    CalloutPlace place() const;
    void error(const QString &text) const;
    bool confirm(const QString &text) const;
    int countRows(const QString &condition);
    bool move(int step);
    bool exchangeNpp(const ListRow &moved, const ListRow &neighbour);
    // Appends a row numbered anew, a copy of `copyOf` when not 0, with the fields `fill` sets.
    int appendRow(int copyOf, const std::function<void(xbase::Table &)> &fill,
                  const QString &failure);
    void failed(const QString &what, const std::exception &e) const;

    data::TDMform &dm_;
    common::Messenger &messenger_;
    ListKindWords words_;
    data::TableObject table_{QStringLiteral("TableListOt")};
    std::vector<ListRow> rows_;
    int current_ = -1;
    qint64 group_ = 0;
    QString groupName_;
    bool mainMenuOnly_ = false;
    qint64 groupForNew_ = 0;
    int rowBeforeGroup_ = 0; // the group's record, current again when the group is left
    int rowOpened_ = 0;      // the record Open gave the editor, current again on activation
    std::function<CalloutPlace()> place_;
};

} // namespace reports
