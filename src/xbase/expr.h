// xBase expressions: key expressions of index tags, filters, locate conditions and values
// evaluated on a record. An expression is compiled once against a table's field layout into a
// tree of typed nodes and then evaluated on any record of that layout; evaluation reads the
// record bytes (and memos) of a RecordSource and never moves a cursor.
//
// Character values are byte strings in the table's code page: keys and comparisons work on the
// stored bytes. Text literals are written in UTF-8 by callers and converted once, at compile
// time. Result types are static: an expression has one type whatever record it is evaluated on.
//
// Errors are xbase::Error: BadExpression (syntax, unknown function, wrong argument count,
// index key rules), UnknownField, UnknownAlias, TypeMismatch (operands or arguments of the
// wrong type, found at compile time).
#pragma once

#include "xbase/expr_date.h"
#include "xbase/record_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xbase {

// Type codes as the expression-type test reports them.
enum class ExprType
{
    Error = 0,
    Char = 1,
    Numeric = 2,
    Logical = 3,
    Date = 4
};

struct Value
{
    ExprType type = ExprType::Error;
    std::string str;  // Char: bytes in the table's code page
    double num = 0;   // Numeric
    int32_t date = 0; // Date: Julian day number, 0 = empty date
    bool log = false; // Logical

    static Value ofChar(std::string s);
    static Value ofNumber(double n);
    static Value ofDate(int32_t jdn);
    static Value ofLogical(bool b);
};

// The process-wide EXACT switch (string `=` compares whole values, padding the shorter with
// blanks, instead of stopping at the end of the right operand). Read at every evaluation; the
// engine's environment sets it. Default off.
void setExactComparison(bool on);
bool exactComparison();

// Per-evaluation overrides of the process-wide switches.
struct EvalOptions
{
    bool exact = false;
};

struct CompileOptions
{
    // Compiling an index key: DATE() and TIME() are refused (a key must depend on the record
    // only), the result must be C (1..240 bytes on a blank record), N, D or L, and every
    // error is reported as BadExpression "Invalid index expression [<text>]".
    bool indexKey = false;
};

struct ExprNode;
struct KeyPlan;

class Expr
{
public:
    Expr() = default; // an empty expression: type() is Error; eval() throws

    // Evaluates on the current record of `rec` with the process-wide EXACT switch.
    Value eval(const RecordSource &rec) const;
    Value eval(const RecordSource &rec, const EvalOptions &opt) const;
    // Evaluates a logical expression (TypeMismatch when it is not logical).
    bool evalBool(const RecordSource &rec) const;
    bool evalBool(const RecordSource &rec, const EvalOptions &opt) const;
    // Evaluates a character expression into `out` (replacing its contents, reusing its
    // capacity): no allocation once `out` has grown. TypeMismatch when not character.
    void evalChar(const RecordSource &rec, std::string &out) const;
    // The key of a character expression: evalChar padded with blanks or cut to resultLength().
    void evalKey(const RecordSource &rec, std::string &out) const;
    // The same key made straight from the record's bytes into `out`, which has room for
    // resultLength() + 8 bytes (what follows the key is scratch), when the expression is of
    // the simple shapes (fields, UPPER/LOWER of fields, STR of integer fields, joined with +);
    // false when it is not, or the record needs the whole evaluation: then evalKey.
    bool keyFromBytes(std::string_view record, char *out) const;

    ExprType type() const;
    // Length of the result on a blank record (C: its length; N and D: 8; L: 1); -1 when the
    // expression could not be evaluated on a blank record.
    int resultLength() const;
    const std::string &text() const;
    bool valid() const { return node_ != nullptr; }

private:
    friend Expr compileExpr(std::string_view, const RecordSource &, const AliasResolver *,
                            const CompileOptions &);
    int lengthOnBlankRecord(const RecordSource &layout) const;

    std::shared_ptr<const ExprNode> node_;
    std::shared_ptr<const KeyPlan> keyPlan_; // keys of the simple shapes, from the record bytes
    std::string text_;
    const AliasResolver *aliases_ = nullptr;
    CodePage codePage_ = CodePage::Cp866;
    int resultLength_ = -1;
};

// Compiles `text` (UTF-8) against the fields of `layout`. `aliases`, when given, resolves
// ALIAS->FIELD and ALIAS.FIELD at compile time (for the field's type) and again at every
// evaluation (for the aliased table's current record); it must outlive the expression.
Expr compileExpr(std::string_view text, const RecordSource &layout,
                 const AliasResolver *aliases = nullptr, const CompileOptions &opt = {});

// The static type of an expression, Error on any compile error.
ExprType typeOfExpr(std::string_view text, const RecordSource &layout,
                    const AliasResolver *aliases = nullptr) noexcept;

// An xBase literal holding `text` exactly: "…", '…' or […] whichever delimiter the text lacks,
// else pieces joined with CHR(34).
std::string quoteLiteral(std::string_view text);

} // namespace xbase
