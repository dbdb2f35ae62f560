// The one way a window of one subsystem opens a window of another. Reports, lists and payroll
// never include each other's headers: each offers its windows here, and a window of another
// subsystem asks for them here.
//
// Who implements what: the report engine offers RunReport, PrintEmployeeDocument and
// OpenDocumentWindow; the lists offer OpenList, PickRecord and OpenRecordWindow; payroll offers
// OpenPayEntries, OpenEmployeeArchive, AskMonthInterval, OpenReferenceBook, the statement windows
// (OpenStatementLine, OpenStatement), the orders with windows of their own (OpenCompanyOrder,
// OpenStaffChangeOrder) and the structured-address window (OpenAddressWindow). The shell (app)
// creates the one Services object of the program, lets each subsystem `provide` its handlers at
// start, and hands it to every window through WindowHost::services().
//
// An entry no subsystem has provided yet answers NotAvailable and does nothing; the menu items
// and buttons that need it stay disabled (available() tells, changed() says when to look again).
// A provided entry answers Done, or Refused when it showed why it did nothing (its own message)
// or the user cancelled.
#pragma once

#include "data/handover.h"

#include <QMarginsF>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace xbase {
class Table;
}

namespace gui {

class RichTextEditor;

enum class ServiceAnswer
{
    Done,
    Refused,
    NotAvailable,
};

// A document window the caller fills before it is shown. Files are relative to the base folder.
// The window is the report engine's (reports/document/print_form.h).
struct DocumentWindowRequest
{
    QString callerName; // the calling window's object name
    // The caller's editor: reloaded from saveFile when the document window closes, if the
    // caller's window is still open then. The caller saves its text to that file first and gives
    // it as loadFile and saveFile.
    RichTextEditor *callerEditor = nullptr;
    QString caption;
    QString loadFile; // the document shown (.rvf or .rtf)
    QString saveFile; // written back when the window closes; Save writes it too
    // Page margins and sheet size in millimetres as the definition sets them; not given: the
    // document's own. An empty size keeps the document's sheet.
    std::optional<QMarginsF> marginsMm;
    QSizeF pageSizeMm;
    bool landscape = false; // printed and previewed in landscape (the definition's ORIENT 1)
    bool readOnly = false;
    bool readOnlyNote = false; // "Редактирование запрещено" in the status bar
    bool pageNumbers = false;  // "Лист n из m" above every printed page, after pageTitle
    QString pageTitle;
};

// A list window of a kind ("SR", "PSR", "VOP", "TAB", "ZAR", "ZARVED", "ARC", "VED", "KADRS",
// "JUR" + the journal number). The key limits the list (the KADRS key is a personnel number
// padded on the left to 6); statementRecNo is the VED row whose lines a ZARVED list shows.
struct ListRequest
{
    QString kind;
    QString key;
    int statementRecNo = 0;
};

// A list window of the kind as a picker: it opens on `current`, and the row the user chooses
// writes its code (personnel number, payment-type code) into `target`, whose change handlers
// react; its caption ends in ": выбор".
struct PickRequest
{
    QString kind;
    QString current;
    QLineEdit *target = nullptr;
    QString callerName;
    // The calling window when the caller has it at hand; else the list finds the open child
    // window named callerName. The list keeps a guarded pointer to it: a caller closed meanwhile
    // is never filled, not even a new window that took its name.
    QWidget *caller = nullptr;
};

// The record edit window of a kind, built from its stored form description: mode 'n' new,
// 'k' edit the record, 'c' copy it into a new one; parentGroup is the group a new row goes to.
struct RecordRequest
{
    QString kind;
    QString subKind; // the HR order type for KADRS, else empty
    QChar mode = QLatin1Char('k');
    qint64 parentGroup = 0;
    int recNo = 0;
    // The window that asked (a list window): the saved row goes back to it when it is still
    // open and offers RecordCaller. None: no list moves.
    QWidget *caller = nullptr;
};

// How the current employee's pay-month entries open.
enum class PayEntriesMode
{
    Browse = 0,
    NewEntry = 1,
    Copy = 2,
    Edit = 3,
};

// A line of a pay-out statement (the statement-line window): mode 'n' new, 'k' edit, 'c' copy
// the ZARVX or ZARVED row; listName is the list window's object name (its table is refreshed
// when the line is saved), statementRecNo the statement's VED row.
struct StatementLineRequest
{
    int recNo = 0;
    QChar mode = QLatin1Char('n');
    QString listName;
    int statementRecNo = 0;
};

// The header of a pay-out statement: mode 'n' new (in the month listFrom), 'k' edit the VED row.
struct StatementRequest
{
    int recNo = 0;
    QString listFrom;
    QChar mode = QLatin1Char('n');
};

// An HR order with a window of its own, on its KADRS row: the company-wide order ("ПО
// ПРЕДПРИЯТИЮ") or the staff-change order ("ШТАТ"); mode 'n' new, 'k' edit the row.
struct OrderRequest
{
    QChar mode = QLatin1Char('n');
    int recNo = 0;
};

// The list of a one-level reference book (the SYSFILE row of the book); with a target it is a
// picker that writes the chosen code into it.
struct ReferenceBookRequest
{
    int sysfileRecNo = 0;
    QString callerName;
    QString startValue;
    QLineEdit *target = nullptr;
};

// The structured-address window of a record window's address element. The window writes the
// saved address into the data module's AddressHandOver and, while the caller's window and edit
// are still open, the address text into `target` (whose change handler copies the hand-over)
// and gives it the focus.
struct AddressRequest
{
    QString caption;                     // appended after a blank to the window's caption
    const xbase::Table *table = nullptr; // the record's table; its fields are checked
    data::InfoAddres values;             // the address to start with
    data::InfoAddres fieldNames;         // the table's fields of the nine parts
    QString callerName;                  // the calling window's object name
    QWidget *caller = nullptr;           // the calling window when at hand
    QLineEdit *target = nullptr;         // the address edit
};

class Services : public QObject
{
    Q_OBJECT
public:
    enum class Entry
    {
        RunReport,
        PrintEmployeeDocument,
        OpenDocumentWindow,
        OpenList,
        PickRecord,
        OpenRecordWindow,
        OpenPayEntries,
        OpenEmployeeArchive,
        AskMonthInterval,
        OpenReferenceBook,
        OpenStatementLine,
        OpenStatement,
        OpenCompanyOrder,
        OpenStaffChangeOrder,
        OpenAddressWindow,
    };

    // What a subsystem provides: the entries it has built; the rest stay empty. Each handler
    // answers true when it did what was asked, false when it refused (and said why).
    struct Handlers
    {
        // The report runner's window on the MASSOT row (below 1: the row with TYPEOT 1).
        std::function<bool(int massotRecNo)> RunReport;
        // The one-employee document of the current employee.
        std::function<bool(int massotRecNo)> PrintEmployeeDocument;
        std::function<bool(const DocumentWindowRequest &)> OpenDocumentWindow;
        std::function<bool(const ListRequest &)> OpenList;
        std::function<bool(const PickRequest &)> PickRecord;
        // The caller has put kind and sub-kind into the data module's EditKind and EditId1.
        std::function<bool(const RecordRequest &)> OpenRecordWindow;
        // The current employee's (CurrentKey) pay-month entries, on a ZARVX row for Copy and
        // Edit.
        std::function<bool(int zarvxRecNo, PayEntriesMode mode)> OpenPayEntries;
        // The current employee's archive months.
        std::function<bool()> OpenEmployeeArchive;
        // The month-interval dialog: both month keys in, the chosen ones out (also on false);
        // true only when the user set an interval ending not after `limit` ("yyyymm"; empty:
        // the pay month).
        std::function<bool(QString &fromMonth, QString &toMonth, const QString &caption,
                           const QString &limit)>
            AskMonthInterval;
        std::function<bool(const ReferenceBookRequest &)> OpenReferenceBook;
        std::function<bool(const StatementLineRequest &)> OpenStatementLine;
        std::function<bool(const StatementRequest &)> OpenStatement;
        std::function<bool(const OrderRequest &)> OpenCompanyOrder;
        // Mode 'k' opens the change order of the KADRS row itself (never a staff unit).
        std::function<bool(const OrderRequest &)> OpenStaffChangeOrder;
        std::function<bool(const AddressRequest &)> OpenAddressWindow;
    };

    using QObject::QObject;

    // Adds what a subsystem built; an entry given again replaces the earlier handler.
    void provide(const Handlers &handlers);
    bool available(Entry entry) const;

    ServiceAnswer RunReport(int massotRecNo);
    ServiceAnswer PrintEmployeeDocument(int massotRecNo);
    ServiceAnswer OpenDocumentWindow(const DocumentWindowRequest &request);
    ServiceAnswer OpenList(const ListRequest &request);
    ServiceAnswer PickRecord(const PickRequest &request);
    ServiceAnswer OpenRecordWindow(const RecordRequest &request);
    ServiceAnswer OpenPayEntries(int zarvxRecNo, PayEntriesMode mode);
    ServiceAnswer OpenEmployeeArchive();
    ServiceAnswer AskMonthInterval(QString &fromMonth, QString &toMonth, const QString &caption,
                                   const QString &limit = {});
    ServiceAnswer OpenReferenceBook(const ReferenceBookRequest &request);
    ServiceAnswer OpenStatementLine(const StatementLineRequest &request);
    ServiceAnswer OpenStatement(const StatementRequest &request);
    ServiceAnswer OpenCompanyOrder(const OrderRequest &request);
    ServiceAnswer OpenStaffChangeOrder(const OrderRequest &request);
    ServiceAnswer OpenAddressWindow(const AddressRequest &request);

signals:
    // Entries were provided: menu items and buttons may become available.
    void changed();

private:
    Handlers handlers_;
};

} // namespace gui
