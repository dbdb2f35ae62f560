// The view settings of a list, without widgets: what the operator may change about the list
// window he opened them from, and how it is stored in his own FORMS row.
//
//   - the column rows: the list's layout columns first, ticked, with the widths the grid has
//     now (so a width dragged in the list stays); then the fields of the list's structure code
//     (expression_builder.h) that no grid column shows, unticked, titled by SHORT_MSG (else
//     FIELD_MSG) and as wide as TITLE_LEN characters of the list's font;
//   - the colour rules as the dialog reads them, the base rule first, named when unnamed;
//   - the reference books a column may show its codes through (SYSFILE rows "ENU" and "SPR");
//   - saving: the layout of the ticked rows (the first ticked when none is) and the rules with a
//     condition (the base rule always), both memos in one write into the row of exactly the
//     list's kind, its sub-kind and the logged-in operator.
#pragma once

#include "data/color_rules.h"
#include "data/forms_store.h"
#include "data/list_layout.h"
#include "lists/views/expression_builder.h"

#include <QString>

#include <vector>

namespace lists {

// One row of the column list.
struct ViewColumn
{
    QString name;         // field
    QString caption;      // column title
    QString sprav;        // reference book (SYSFILE.IMREC)
    int width = 0;        // pixels
    bool visible = false; // ticked: the list shows the column
    bool useSprav = false, readOnly = false, fixed = false;

    bool operator==(const ViewColumn &) const = default;
};

// What the list window shows now.
struct ShownList
{
    std::vector<data::ListColumn> layout; // its layout columns, in order
    std::vector<QString> gridFields;      // the field of every grid column, in order
    std::vector<int> gridWidths;          // the current width of every grid column
    bool codeColumn = false;              // the grid starts with the code and icon column
};

// The width offered for a field the list does not show: TITLE_LEN characters as wide as "0" in
// the list's font, plus the cell's margins; TITLE_LEN pixels when LEN_PIX says so; 0 (the
// grid's own width) when TITLE_LEN is not set.
int OfferedWidth(int titleLength, bool lengthInPixels, int zeroWidth);

// The column rows: the layout's columns, then the structure's other fields.
std::vector<ViewColumn> ViewColumns(const ShownList &shown,
                                    const std::vector<BuilderField> &structure, int zeroWidth);

// The reference books a column may use: IMREC and NAME of SYSFILE rows of TYPE "ENU" or "SPR",
// in table order, read on a cursor of their own; none when SYSFILE cannot be read (said).
struct ViewBook
{
    QString id, name;
};
std::vector<ViewBook> ViewBooks(data::TDMform &dm);

// The rules of a COLORS memo as the dialog shows them: unnamed rules named ("Основной шрифт и
// фон списка" for the first, "Шрифт и фон списка при выполнении условия" for the others); the
// default base rule alone when the memo gives none.
std::vector<data::ColorRule> ViewRules(const QString &colorsMemo);
// The rule "Добавить условие" appends: white, the window's text colour, the base rule's size.
data::ColorRule NewViewRule(int baseSize);
// Rules move only among themselves: none into or out of the first place.
bool RuleMovesUp(int index);
bool RuleMovesDown(int index, int count);

// The memos saved: the layout of the ticked rows (with none ticked the first is ticked in
// `columns`) and the base rule with every further rule that has a condition.
QString SavedLayout(std::vector<ViewColumn> &columns);
QString SavedRules(const std::vector<data::ColorRule> &rules);

// Writes both memos into the row of `key` (kind, sub-kind, the logged-in operator), appended
// when missing; all or nothing. On failure the store's message was shown.
data::FormsWrite SaveViewSettings(data::FormsStore &store, const data::FormsKey &key,
                                  std::vector<ViewColumn> &columns,
                                  const std::vector<data::ColorRule> &rules);

} // namespace lists
