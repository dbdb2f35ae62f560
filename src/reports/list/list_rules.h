// The rules of the report and algorithm list that need no table: which rows a list of a kind
// shows (the xBase conditions the engine evaluates), what a row is (group, back row, separator),
// the "Тип" text of a row, the words of the kind, the state of the toolbar buttons on a row and
// the columns a new definition starts with.
#pragma once

#include <QString>

#include <vector>

namespace reports {

// One row of the list as it is shown: the fields the list reads of a MASSOT row.
struct ListRow
{
    int recNo = 0; // the MASSOT record; 0 for the back row the list puts into a group itself
    QString ID;
    QString ID_OT;
    QString NAMEOT;
    QString ID_SYSTEM;
    qint64 NPP = 0;
    qint64 NO_OT = 0;
    int ID_GR = 0;
    bool MAIN_MENU = false;

    bool operator==(const ListRow &) const = default;
};

bool IsGroupRow(const ListRow &row);     // "GRU"
bool IsBackRow(const ListRow &row);      // "III", stored or the list's own
bool IsSeparatorRow(const ListRow &row); // named "-"
// What "Копировать" and the copy box of "Новый" take: neither a group, a back row nor a
// separator.
bool MayBeCopied(const ListRow &row);

// The column "Тип" of a row.
QString RowTypeText(const ListRow &row);

// A list of reports (kind "ot") or of algorithms (any other kind).
class ListKindWords
{
public:
    explicit ListKindWords(const QString &kind);

    bool reports() const { return reports_; }
    QString family() const;     // MASSOT.ID: "OT" or "RAS"
    QString word() const;       // "Отчет", "Алгоритм"
    QString pluralWord() const; // "отчетов", "алгоритмов"
    // "Список отчетов"; inside a group + " группа \"<name>\"".
    QString caption() const;
    QString caption(const QString &groupName) const;
    QString helpTopic() const; // "zarotlist.htm", "zarraslist.htm"

private:
    bool reports_;
};

// The condition of the rows a list shows: at the top level (group 0) or inside group n, with
// " and (Main_Menu) " appended when only the rows of the main menu are shown.
QString ListFilter(bool reports, qint64 group, bool mainMenuOnly);
// The condition of the members of group n that keep it from being deleted: the rows of the
// family in it, reports of every kind the list shows ("SPI" included), back rows left out.
QString MemberFilter(bool reports, qint64 group);

// Which toolbar commands the current row allows. "Новый" is always there.
struct ButtonStates
{
    bool copy = false;
    bool open = false;
    bool remove = false;
    bool up = false;
    bool down = false;

    bool operator==(const ButtonStates &) const = default;
};
// `row` nullptr: the list is empty. `editorAvailable`: the definition editor can be opened
// (a group row opens its own dialog whatever it says).
ButtonStates ButtonStatesFor(const ListRow *row, bool editorAvailable);

// ---- a new row ----

// The largest number MASSOT.NO_OT may take: the key of the saved parameters holds five digits.
constexpr qint64 kLargestDefinitionNumber = 99999;

// The text of REC a new definition of the kind starts with ("SR", "SRS", "SUM", "DOC"); empty
// for any other kind.
QString DefaultColumnText(const QString &kind);

} // namespace reports
