// The expression builder's logic, without widgets: what it offers for writing the condition of a
// list's colour rule (an xBase logical expression over the list's table) and how it judges one.
//
//   - the fields of the list's structure code in STRUC (the kind padded to 10; the employees'
//     "SR" for the timesheet, the list-only "ZARARC" for the archive of accruals), by field
//     number or by name;
//   - the standard functions the builder offers, sorted, optionally only those of a field's type
//     (N numbers, C texts, D dates, L logicals);
//   - the type test of an expression on the list's table, as the list window opened it: only a
//     logical expression passes;
//   - the information text (HTML) about the test, the current field and the chosen function.
#pragma once

#include <QString>

#include <vector>

namespace data {
class TDMform;
}
namespace xbase {
class Table;
}

namespace lists {

struct BuilderField
{
    QString name;    // FIELD_NAME
    QString caption; // FIELD_MSG
    QString type;    // FIELD_TYPE: "N", "C", "D", "L", "M"
    int length = 0, decimals = 0;
    QString shortCaption;        // SHORT_MSG: the column title lists prefer
    int titleLength = 0;         // TITLE_LEN: the column width, in characters
    bool lengthInPixels = false; // LEN_PIX: TITLE_LEN counts pixels instead
};

enum class FieldOrder
{
    ByNumber, // tag SRC_1
    ByName,   // tag SRC_2
};

struct BuilderFunction
{
    QString name;
    int category = 0; // 1 numbers, 2 texts, 3 dates, 4 logicals
    QString description;
};

// The STRUC code of a list kind: the kind padded with blanks to 10; "SR" for "TAB", "ZARARC"
// for "ARC" (STRUC "ARC" describes the employees' archive ARCHIV, not the archived accruals the
// list shows).
QString BuilderStructureCode(const QString &kind);
// "Конструктор выражений" and the kind's suffix ("справочника \"Работники\"" ...).
QString BuilderCaption(const QString &kind);

// The fields of a structure code; a STRUC that cannot be read was reported and gives none.
std::vector<BuilderField> BuilderFields(data::TDMform &dm, const QString &structureCode,
                                        FieldOrder order);

// The functions offered, sorted by name; with a field type N, C, D or L only those of its
// category, with any other (or none) all of them.
std::vector<BuilderFunction> BuilderFunctions(const QString &fieldType = {});

// The type test: the message for the type of `expression` on `table` (no table: an error).
struct ExpressionTest
{
    bool passed = false; // a logical expression
    QString message;
};
ExpressionTest TestExpression(const xbase::Table *table, const QString &expression);

// The information pane: the test's message (when there was a test), the field with its type,
// length and decimals, and the function with its description.
QString BuilderInfoHtml(const QString &testMessage, const BuilderField *field,
                        const BuilderFunction *function);

} // namespace lists
