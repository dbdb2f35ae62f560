// The small questions every window, report and program asks about the current data: the name
// of a payment type, an employee, a department or position, a cost code, a reference-book row,
// the caption of a configured field, a property of a payment type, the key of the current
// employee, the titles of order kinds and lists.
//
// The look-ups work on the module's shared table objects and leave them on the row they found,
// which callers rely on: after NameFio or FindSR, TableSR stands on that employee and the caller
// reads further fields from it; a caller that was walking SPRRAB restores its own position. What
// each leaves behind is written at the function. A look-up that finds nothing gives an empty
// text, false or 0; a table that cannot be read is reported through the module's messenger and
// gives the same empty answer.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace data {

class TDMform;

// ---- payment types (SPRVOP on TableVOP, tag SVOP_1, key str(vop,3)) ----

// The logical property field of that name of the payment type; false when the type or the
// field is missing. Leaves SVOP_1 selected and SPRVOP on the type.
bool GetProp(TDMform &dm, int vop, const QString &field);
// Whether SPRVOP has the type. Leaves SPRVOP as GetProp does.
bool FindVop(TDMform &dm, int vop);
// NAMEO of the type; empty for type 0; a missing type gives "ВОП=<n>, нет в справочнике" when
// `flag` is set, else empty. Leaves soft seek off.
QString NameVOP(TDMform &dm, int vop, bool flag);

// ---- employees (SPRRAB on TableSR, tag SR_1, key str(tn,6)) ----

// FAM, IMIA and OTCH of TableSR's current row, each trimmed, joined by one blank each (an empty
// part still gives its blank); mode 1 rewrites the result with ProperCase.
QString pFio(TDMform &dm, int mode);
// pFio(1) of that employee, empty when missing. Leaves TableSR on the employee (past the end
// when missing), SR_1 selected and soft seek off.
QString NameFio(TDMform &dm, qint64 tn);
// Whether the employee exists; leaves TableSR as NameFio does.
bool FindSR(TDMform &dm, qint64 tn);
// 0: the current employee's TN right-aligned in 6; 1: that and the pay month; 2: that and MES
// of TableARC's current row. Moves nothing.
QString RetKey(TDMform &dm, int kind);

// ---- reference books (SPRONE on TableOne) ----

// NAME of the position (book "DOLJ") or department (book "NC") row on ONE_1; code 0 takes the
// current employee's DOLJ or NC. Leaves ONE_1 selected and SPRONE on the row.
QString NameDolj(TDMform &dm, qint64 code);
QString NameNc(TDMform &dm, qint64 code);
// NAME of the first cost-code row (book "ZT") whose code starts with `code` (the code itself
// when it exists). Leaves ONE_2 selected and SPRONE on the row.
QString NameSPZ(TDMform &dm, const QString &code);
// NAME of row `npp` of a book on ONE_1; empty when SPRONE is closed or the row is missing.
// Leaves ONE_1 selected and soft seek off.
QString NameSprav(TDMform &dm, const QString &book, qint64 npp);
// NAME of the row with the text code in a book, into `out`; `out` keeps what it had when the
// code is empty, SPRONE is closed or the row is missing. Leaves ONE_2 selected.
void NameSpravC(TDMform &dm, const QString &book, const QString &code, QString &out);
// SYSFILE record number of the row whose trimmed IMREC is exactly `book`, 0 when none. Reads
// SYSFILE on a cursor of its own, so TableSys (whose row names the open journal) stays put.
int FindSprOne(TDMform &dm, const QString &book);
// FIELD_MSG of the STRUC row of the file code and field name; empty when none. Leaves SRC_2
// selected and STRUC on the row.
QString GetCaption(TDMform &dm, const QString &fileCode, const QString &field);

// ---- rich-text fields of records (INFO on TableInfo, tag Inf1) ----

// The key of a record's rich-text field as the record window writes it: the kind ("SR" an
// employee, "VOP" a payment type) padded to 3, the record's TN or VOP as text right-aligned in
// 20, the field's element number right-aligned in 10, where 0 and 999 are stored as 1.
QString InfoKey(const QString &kind, const QString &record, int element);
// The INFO memo (a document's bytes) of the row with that key; none when there is no row or
// its memo is empty. Leaves Inf1 selected and INFO on the row.
std::optional<QByteArray> InfoBlob(TDMform &dm, const QString &key);

// ---- fixed titles ----

// Printed title of an HR order kind ("ПРИЕМ" ...); empty for other kinds.
QString NameOrder(const QString &kind);
// Refusal text for a row of the main calculation: 1 deleting, 2 editing; empty otherwise.
QString RetMsg(int kind);
// Window title of a list kind into `out`; a text that is no kind leaves `out` as it was. A
// journal kind ("JUR...") takes the name of the SYSFILE row TableSys stands on.
void GetName(TDMform &dm, const QString &kind, QString &out);
// The book paired with the field name in a map of "field,book;" pairs (FieldBookMap); the field
// name itself when it has no pair. A last pair without its ';' is never compared.
QString ChangeSubstr(const QString &fieldName, const QString &fieldBookMap);

} // namespace data
