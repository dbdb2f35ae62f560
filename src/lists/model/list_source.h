// What a list of a kind shows: the table, the tag it opens with, the rows it is scoped to, the
// layout row it reads and the look of its leading column. One line of the list kinds for each
// kind (employees, payment types, the pay month's entries, statements, the archive, HR orders,
// the user journals), decided once when the list opens from what the list was asked for.
#pragma once

#include <QString>

#include <optional>

namespace data {
class TDMform;
}

namespace lists {

// What a list is asked to show: the arguments of the list window's entry that decide its rows.
struct ListRequest
{
    QString kind{}; // the kind opened (SR, TAB, PSR, VOP, ZAR, ZARVED, ARC, VED, KADRS, JUR<n>)
    QString key{};  // the employee of a one-employee order list; the row to stand on
    int statementRecNo = 0; // VED record of the statement whose lines a ZARVED list shows
    bool groupView = true;  // grouped lists open in group view (the main window's GroupView)
};

struct ListSource
{
    QString openKind; // the kind asked for: with employeeKey the window's identity
    QString listKind; // the kind the list works as: a statement of the pay month is ZAR
    QString table;    // the table under DBF\ (JUR<n> for journal n)
    QString tag;      // the tag the rows open in
    // Both ends of the rows' scope: the statement's key, the root group in group view, the
    // employee of a one-employee order list; empty when none.
    QString scopeKey;
    // ARC and VED: the month period ("yyyymm" each) the rows are scoped to.
    QString listFrom, listTo;
    bool period = false;
    bool grouped = false;    // SR, TAB, PSR: the group tree, icons on group rows
    bool codeColumn = false; // the leading code and icon column (grouped lists and VOP)
    QString nameField;       // the field that names a row or a group (NAMEO in VOP, else FAM)
    QString codeField;       // the leading column's field (COD)
    QString layoutSubKind;   // the FORMS sub-kind of the layout and rules ("ВСЕ ПРИКАЗЫ")
    QString employeeKey;     // KADRS with an employee: the key padded to 6
    bool statement = false;  // statement lines: the sum of SM is shown
    bool opensOnLastRow = false;
    // The statement's VED row (statement lists): its name, month and pack number.
    QString statementName, statementMonth;
    int statementNp = 0;

    std::optional<QString> scopeLow() const;
    std::optional<QString> scopeHigh() const;
};

// The last month the period of an ARC or VED list may be set to, "yyyymm". The archive ends at
// the pay month (empty: the month-interval dialog's own limit). A statement may be made for any
// later month, and its lines have to be seen, corrected and deleted before that month comes:
// the statements reach the last month a statement exists for, when that lies after the pay
// month.
QString PeriodLimit(data::TDMform &dm, const ListSource &source);

struct ListSourceResult
{
    std::optional<ListSource> source;
    QString error; // why not: a kind with no table here, or a statement that cannot be read
};

// Whether the kind is a user journal: "JUR" followed by its number.
bool IsJournalKind(const QString &kind);

// The source of a request. A statement's lines read the statement's VED row (by record number,
// on a cursor of their own): of the pay month they are ZARVX rows on ZAR_5, of another month
// ZARVED rows on ved1.
ListSourceResult DescribeList(data::TDMform &dm, const ListRequest &request);

} // namespace lists
