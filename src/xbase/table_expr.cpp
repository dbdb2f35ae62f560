// Table cursor: xBase conditions and values compiled by the expression module.
#include "xbase/error.h"
#include "xbase/table.h"

namespace xbase {

Expr Table::compile(std::string_view expression) const
{
    check();
    return compileExpr(expression, *this, env_.aliasResolver());
}

// Compiles the text anew on each call and evaluates it against this cursor; for a test repeated
// over many rows, compileCondition() compiles once.
Value Table::evaluate(std::string_view expression) const
{
    return compile(expression).eval(*this, EvalOptions{env_.settings().exact});
}

// Being noexcept, answers ExprType::Error when share_ is empty instead of going through check() as
// compile() does.
ExprType Table::typeOf(std::string_view expression) const noexcept
{
    if (!share_)
        return ExprType::Error;
    return typeOfExpr(expression, *this, env_.aliasResolver());
}

RowPredicate Table::compileCondition(std::string_view condition)
{
    // Shared ownership lets copies of the returned lambda use one compiled expression, which lives
    // until the last copy is gone.
    auto expr = std::make_shared<Expr>(compile(condition));
    if (expr->type() != ExprType::Logical)
        throw Error(ErrorCode::TypeMismatch,
                    "Условие должно быть логическим: " + std::string(condition));
    // Kept as a pointer so that a later change of `exact` reaches predicates already handed out;
    // the settings object must therefore outlive them.
    const Settings *settings = &env_.settings();
    return [expr, settings](const RecordSource &row) {
        return expr->evalBool(row, EvalOptions{settings->exact});
    };
}

} // namespace xbase
