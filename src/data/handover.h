// The hand-over fields of the data module: values that windows, reports and programs of the
// language leave for each other. They live on the one data module (TDMform derives from
// HandOverFields), so every part of the program sees the same values.
//
// Each field says who sets it and who reads it. Everything starts empty, 0 or false. A window
// that reads a field marked "reads and clears" puts the empty value back once it has used it,
// so a stale value never reaches the next window.
//
// Fields kept elsewhere on TDMform: the base folder (BaseFolder), the personnel-number width
// (TnLength), the opening-balance payment types (SaldoAccrualVop, SaldoDeductionVop), the
// grouping-key captions (GroupCaptions), the default calendar (DefaultCalendar), the message of
// the last failed close (LastError), the work areas (DbSet) and the journal objects
// (JournalTables). The language keeps its own run state (result matrix, Excel cells, report
// tables, opened tables and files, COUNTREC range) with the language.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>

namespace data {

class TableObject;

// The nine parts of a structured address, always in this order: postal index, region,
// district, city, other settlement, street, house, block, flat. The same record carries either
// the parts' values or the names of the employee-table fields that keep them.
struct InfoAddres
{
    enum Part
    {
        Index,
        Resp,
        Rayon,
        City,
        Country,
        Street,
        House,
        Bulk,
        Flat,
        PartCount
    };
    std::array<QString, PartCount> parts;

    QString &operator[](Part p) { return parts[size_t(p)]; }
    const QString &operator[](Part p) const { return parts[size_t(p)]; }
    bool operator==(const InfoAddres &) const = default;
};

struct HandOverFields
{
    // ---- the operator and the workstation ----

    // This workstation's name as registered in IDCOMP. Set by IdComp at start; read by the
    // status bar.
    QString ComputerName;
    // The logged-in operator's level digit ("0".."4"). Set by the login at start; read by the
    // definition editor.
    QString OperatorLevel;
    // The logged-in operator's name. Set by the login; read by every window and language
    // function that writes AUTHOR of a row, and by the rich-text fields (INFO.MSG).
    QString AuthorName;
    // The number inside the names of the temporary and result files of the report runner, the
    // document windows and month closing (txt\ot<key>_<n>.rvf, work\Sp<key>_<n>.dbf,
    // txt\Temp<n>.rvf, work\End<n>.dbf ...). Set once at start to this workstation's number in
    // IDCOMP, so that two workstations of one base never write into each other's files (0 when
    // the register failed); read by whoever names such a file.
    int TempFileNumber = 0;

    // ---- the current employee ----

    // Personnel number of the current employee, without leading blanks. Set by the list window
    // on every row change of a list whose table has TN; read by the employee windows (pay
    // entries, archive, earlier income) and the main window's employee commands as their key.
    QString CurrentKey;

    // ---- calculation runs ----

    // NP given to the pay rows a running program writes: 99999 during the main calculation,
    // 99998 during other algorithms, 0 otherwise (month closing). Set by the report runner,
    // the main calculation and month closing; read by the pay-record function.
    int CalcNp = 0;
    // The moment of the current run or manual entry. Set just before a run or before a window
    // saves a pay row; read by the pay-record function, which writes StampText(CalcStamp) into
    // DATTIME, and by DeleteRas.
    QDateTime CalcStamp;
    // The calculation period: first and last month (yyyymm) and the first days of both. Set
    // only through SetNowDate and SetDate (report runner, main calculation, month closing);
    // read by the payroll sum and calendar functions.
    QString PeriodFrom;
    QString PeriodTo;
    QDate PeriodFromDate;
    QDate PeriodToDate;
    // During month closing the pay-record function writes into the module's TableWork (the new
    // month's table) instead of ZARVX. Set and cleared only by month closing; read by the
    // pay-record function. (Also known as ClosingMode.)
    bool PayRowsToWork = false;
    // The pay-record table the running report walks for the current employee (ZARARC for
    // closed months, ZARVX for the pay month), nullptr when none. Set by the report runner;
    // read by the language function that takes the month of its current row.
    TableObject *PayRecordTable = nullptr;
    // Statistics of a run: rows appended, rows overwritten, the sum of the amounts written.
    // Reset and shown by the report runner; advanced by the pay-record function.
    int NewDocCount = 0;
    int FixedDocCount = 0;
    double DocSumTotal = 0.0;
    // Background colour (0x00BBGGRR) of the next report row, 0 for none. Set by the language's
    // SETCOLORROW; read by the runner's work table; reset by the runner when a run starts.
    int RowColor = 0;
    // Extra title line of the report being run. Set by the language's TITLEINFO; emptied by
    // the runner window when a run is prepared; read by the output document's heading.
    QString ReportSubtitle;
    // File name proposed when the run's text output is saved. Set by the language's NAMEFILE;
    // read by the runner's text output. Never emptied.
    QString OutputFileName;
    // Set by the language's TEST; nothing else reads it.
    bool TestMode = false;

    // ---- windows handing values to windows ----

    // Kind and sub-kind (ID1: the HR order type, or empty) of the record edit window about to
    // be created. Set by its caller; the record edit window reads and clears them while it is
    // created. (EditId1 is also known as EditSubKind.)
    QString EditKind;
    QString EditId1;
    // Record number the list window goes to at its next activation: the row a record edit
    // window has just saved (not set for kind PRM). Set by the record edit window and the
    // group windows; the list window reads and clears it. 0 = none. (Also ReturnRecNo.)
    int ReselectRow = 0;
    // Record number the list goes to at its next activation after a row moved to another
    // group; -1 the first row, 0 none. Set by the move-to-group window; the list window reads
    // and clears it. (Also NextRecNo.)
    int ReselectRow2 = 0;
    // Kind (DocKind) of the list window opened last, or of the window whose report is about to
    // be printed. Set by the list window when it opens and by the record edit window before a
    // button's report; read by the language's HR-order functions ("KADRS": the current KADRS
    // row is the order asked for). (Also ActiveFile.)
    QString LastListKind;
    // Record number of the row a list or edit window made current or wrote last. Set by the
    // list window on every scroll and (de)activation and by the reference-book row editor (0
    // when it opens, the saved row after saving); read by the language's LASTREC and the
    // reference-book list. (Also JournalRecNo.)
    int ListRecNo = 0;
    // Pairs "field,book;" for list columns whose look-up book in SPRONE is named other than
    // the field. Emptied and appended by the list window when it builds its columns; read by
    // ChangeSubstr and the mapped display handler. (Also SpravMap.)
    QString FieldBookMap;
    // Change of a statement's sum and 1 for an added line. Left by the statement-line window;
    // the list window adds them to its totals when it refreshes and sets both to 0.
    double LineSumDelta = 0.0;
    int LineCountDelta = 0;
    // The nine address parts the structured-address window saved last. Set by that window when
    // the user saves; read by the record edit window when its address edit changes.
    InfoAddres AddressHandOver;
    // ARCHIV record number of the month the add-archive-month window has just added. Set by that
    // window; the employee archive window goes to it when activated and sets it to 0.
    int NewArchivRecNo = 0;
    // What a one-employee document is about when that is no employee: an HR order's kind,
    // number and date ("О приеме сотрудников на работу № 3-К от 12.01.2026"). Set by the
    // order windows for the length of their print; the one-employee document captions its
    // window with it instead of the current employee's name. Empty: the current employee.
    QString DocumentSubject;
    // STRUC record number of the field chosen in the form designer's field list, 0 when none.
    // Set by the field list; the form designer reads and clears it at its next activation.
    int PickedStrucRec = 0;
};

} // namespace data
