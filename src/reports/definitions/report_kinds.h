// What a MASSOT row is: its family (report or algorithm), its kind (ID_OT), whether it is a
// menu separator, the system identifiers the program finds rows by, and which rows must not be
// deleted.
#pragma once

#include <QString>
#include <QStringList>

namespace data {
class TDMform;
}

namespace reports {

struct ReportDefinition;

// Families (MASSOT.ID).
inline const QString kFamilyReport = QStringLiteral("OT");
inline const QString kFamilyAlgorithm = QStringLiteral("RAS");
bool IsAlgorithm(const ReportDefinition &def);

// Kinds (MASSOT.ID_OT, `ReportKind`). The first five have numbers 0..4 (RetNumOt).
enum class ReportKind
{
    SR,      // one table row per employee
    DOC,     // a template document per employee
    RAS,     // pay statement
    SUM,     // summary with sum lines
    SRS,     // one row per accrual record
    GRU,     // group of definitions
    SPI,     // list over MANTABLE or SPRVOP (field FILE)
    III,     // the list window's row leading back to the top level
    Unknown, // any other code
};

// The kind of a code (blanks around it ignored).
ReportKind KindOf(const QString &code);
QString KindCode(ReportKind kind); // empty for Unknown

// The number of a code: 0..4 for "SR".."SRS", 0 for any other code.
int RetNumOt(const QString &code);
// The code of a number 0..4; empty for any other number.
QString RetIdOt(int number);

// A row named "-" is a menu separator, whatever its kind.
bool IsSeparator(const ReportDefinition &def);

// The definition editor's "Тип" list: its entries in order, and the entry that shows a row
// (the separator entry for a separator; -1 for a kind the list does not offer).
const QStringList &KindListEntries();
int KindListPosition(const ReportDefinition &def);
constexpr int kSeparatorListPosition = 6;

// Algorithms run over the employees ("SR") or as documents ("DOC"); reports take every kind.
bool KindAllowed(const QString &family, const QString &kind);
// "Для алгоритма не указан тип отчета" for an algorithm of another kind; empty otherwise.
QString KindRefusal(const ReportDefinition &def);

// ---- system identifiers (ID_SYSTEM, compared trimmed and upper-cased) ----

inline const QString kMainCalculationId = QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ");
inline const QString kMonthClosingId = QStringLiteral("ЗАВЕРШИТЬМЕСЯЦ");
inline const QString kStaffChangesId = QStringLiteral("ШТАТ");  // staff-schedule changes
inline const QString kStaffReportId = QStringLiteral("ШТАТСП"); // staff-schedule report

// The document of a company-wide order: the order kind cut to seven characters and "_СП"
// ("УВОЛЬНЕНИЕ" -> "УВОЛЬНЕ_СП").
QString OrderDocumentId(const QString &orderKind);
// An identifier as rows are compared by it.
QString SystemIdKey(const QString &id);
bool HasSystemId(const ReportDefinition &def, const QString &id);

// The record number of the first row (in ot1 order) with the identifier, 0 when none. TableOt
// stays on it.
int FindDefinition(data::TDMform &dm, const QString &id);
// The record number of the standard pay statement (TYPEOT 1), asked for without a record
// number; 0 after "Не нахожу \"Расчетную ведомость\"" when there is none.
int FindStandardStatement(data::TDMform &dm);

// ---- deletion ----

// Why the row must not be deleted, or empty when it may: the main calculation, month closing,
// and a group that still has members (the caller knows its members).
QString DeletionRefusal(const ReportDefinition &def, bool groupHasMembers);

} // namespace reports
