// FORMS: what users configure about the look of each list and record window, one row per kind
// (ID), sub-kind (ID1) and operator (OPER, 0 for the common row), with the memos LIST (list
// layout, list_layout.h), FORM (record-window layout), COLORS (colour rules, color_rules.h),
// PARMS (the main window's menu sizes) and FORMULA (kept, read by nobody).
//
// FormsStore is the one way a window reads or writes FORMS. Every operation opens a cursor of
// its own on the table (so the data module's TableForm and any other reader stay where they
// are) and closes it at the end. FORMS has no index: rows are found by walking the table in
// record order and comparing the trimmed fields in code.
//
// Finding a row of (kind, sub-kind, operator): kind and sub-kind are compared whole, never as
// prefixes ("ZAR" never finds a "ZARVED" row, an empty sub-kind only an empty one); only the
// operator falls back: his own row, else the common row (OPER 0), else the first row of
// another operator. Writers write into the row of exactly (kind, sub-kind, operator) and add it
// when it is missing; a row found by the fallback is never written.
//
// Failures (a missing or damaged table, a row locked by another workstation, a file that may
// not be written) are shown through the data module's messenger when they happen and come back
// in the results; a reader that fails gives no row, and a window then works with its defaults.
#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace data {

class TDMform;
struct UserInfo;

// The memo fields of a FORMS row.
enum class FormsMemo
{
    List,   // LIST
    Form,   // FORM
    Colors, // COLORS
    Parms,  // PARMS
};

struct FormsKey
{
    QString kind;    // ID: "SR", "KADRS", "JUR1" ...
    QString subKind; // ID1: empty, "ВСЕ ПРИКАЗЫ" or an HR order kind
    int oper = 0;    // OPER: the operator (USERS.ID), 0 for the common row
};

// A row found, with its memos as text.
struct FormsRow
{
    uint32_t recNo = 0; // FORMS record number; 0 when no row was found
    int oper = 0;       // OPER of the row (the fallback may find another operator's)
    QString list, form, colors, parms;
    // Why the operator's own copy could not be made (listLayout); the row is then the one
    // found, and the message was shown.
    QString problem;

    bool found() const { return recNo != 0; }
    const QString &memo(FormsMemo m) const;
};

struct FormsWrite
{
    bool written = false;
    QString message; // why not, as shown to the user; empty when written
};

class FormsStore
{
public:
    // `user` is the logged-in operator; both must outlive the store.
    FormsStore(TDMform &dm, const UserInfo &user);

    // The operator whose row the record window reads, by his form setting USERS.VUF: 0 the
    // common forms (0), 1 his own forms (his ID), 2 another operator's forms (USERS.IDFORMS).
    static int RecordFormOperator(const UserInfo &user);

    // ---- readers ----
    // The row of (kind, sub-kind, operator) with the operator's fallback; the form designer
    // passes the operator chosen in the administration window (0 for the form of all
    // operators).
    FormsRow find(const FormsKey &key);
    // The logged-in operator's row: the colour rules of the list window and of the pay-month
    // entries window, both memos of the view-settings dialog. Makes no copy.
    FormsRow operatorRow(const QString &kind, const QString &subKind = {});
    // The list window's layout row. When the row found is not the logged-in operator's own (and
    // his ID is not 0), his own copy of it is added first (ID, ID1, LIST, FORM, COLORS, PARMS
    // and his OPER; FORMULA empty), under the table's header lock and after looking for his row
    // again, so two workstations of one operator never add two copies. The copy is returned;
    // when it cannot be written, the row found, with `problem` set.
    FormsRow listLayout(const QString &kind, const QString &subKind);
    // The record window's FORM row: the operator by RecordFormOperator.
    FormsRow recordForm(const QString &kind, const QString &subKind);

    // ---- writer ----
    // Writes one memo into the row of exactly `key`, appending the row (ID, ID1, OPER and the
    // memo, the rest empty) under the header lock when it is missing. The record is edited
    // under its record lock and posted. On failure nothing stored changes and the message,
    // "Не могу записать в FORMS!!!" and the reason on the next line, was shown.
    FormsWrite writeMemo(const FormsKey &key, FormsMemo memo, const QString &text);
    // The same for several memos of the row in one edit: all of them are written, or none.
    FormsWrite writeMemos(const FormsKey &key,
                          const std::vector<std::pair<FormsMemo, QString>> &memos);

private:
    TDMform &dm_;
    const UserInfo &user_;
};

} // namespace data
