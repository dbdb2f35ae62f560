// The result-matrix functions and the Excel cell queue of the language.
#include "lang/function_bodies.h"
#include "lang/payroll/pay_run_state.h"
#include "lang/text_format.h"

namespace lang {

namespace {

ResultMatrix &matrix()
{
    return payRunState().Matrix;
}

// Value number k of GETRESULTS and GETRESVAL: 1 when the call leaves it out.
int valueNumber(const CallContext &c, int i)
{
    return c.argc > i ? c.arg(i).toInteger() : 1;
}

Value clearBody(CallContext &)
{
    return Value::integer(matrix().Clear());
}

Value sumBody(CallContext &c)
{
    std::array<double, 5> values{};
    for (int i = 0; i < 5 && 3 + i < c.argc; ++i)
        values[size_t(i)] = c.arg(3 + i).toNumber();
    return Value::integer(
        matrix().Sum(c.arg(0).toText(), c.arg(1).toText(), c.arg(2).toText(), values));
}

Value getBody(CallContext &c)
{
    return Value::number(matrix().Get(c.arg(0).toText(), c.arg(1).toInteger(), c.arg(2).toInteger(),
                                      valueNumber(c, 3)));
}

Value getByKeysBody(CallContext &c)
{
    return Value::number(matrix().GetByKeys(c.arg(0).toText(), c.arg(1).toText(), c.arg(2).toText(),
                                            valueNumber(c, 3)));
}

Value rowsBody(CallContext &c)
{
    return Value::integer(matrix().Rows(c.arg(0).toText()));
}

Value colsBody(CallContext &c)
{
    return Value::integer(matrix().Cols(c.arg(0).toText()));
}

Value coordBody(CallContext &c)
{
    return Value::text(matrix().Coord(c.arg(0).toText(), c.arg(1).toText(), c.arg(2).toInteger()));
}

Value excelCellBody(CallContext &c)
{
    if (c.argc >= 3)
        payRunState().ExcelCells.push_back(
            {c.arg(1).toText(), c.arg(2).toText(), c.arg(0).toInteger()});
    return Value::integer(0);
}

} // namespace

void registerPayMatrixFunctions(BodyTable &t)
{
    t.payroll("CLEARRESULTS", clearBody);
    t.payroll("SUMRESULTS", sumBody);
    t.payroll("GETRESULTS", getBody);
    t.payroll("GETRESVAL", getByKeysBody);
    t.payroll("ROWSRESULTS", rowsBody);
    t.payroll("COLSRESULTS", colsBody);
    t.payroll("COORDSRESULTS", coordBody);
    t.payroll("EXCELCELL", excelCellBody);
}

} // namespace lang
