// The core standard functions the interpreter itself relies on and that its tests exercise:
// choice (MAX, MIN, IIF, NOT), a few numeric functions with domain checks, text length and
// slicing, code-page characters and the parts of a date. The rest of the table comes with the
// function libraries.
#include "lang/function_bodies.h"
#include "lang/lang_error.h"
#include "lang/stdlib/stdlib_groups.h"
#include "lang/text_format.h"

#include <QDate>

#include <cmath>

namespace lang {

namespace {

Value checkedResult(const char *name, const Value &arg, double v)
{
    if (!std::isfinite(v))
        throw ERunError::invalidOp(
            QStringLiteral("%1(%2)").arg(QString::fromLatin1(name), arg.toQString()));
    return Value::number(v);
}

Value maxBody(CallContext &c)
{
    Value best = c.arg(0);
    for (int i = 1; i < c.argc; ++i)
        if (compareValues(c.arg(i), best) > 0)
            best = c.arg(i);
    return best;
}

Value minBody(CallContext &c)
{
    Value best = c.arg(0);
    for (int i = 1; i < c.argc; ++i)
        if (compareValues(c.arg(i), best) < 0)
            best = c.arg(i);
    return best;
}

Value iifBody(CallContext &c)
{
    return c.arg(0).toLogical() ? c.arg(1) : c.arg(2);
}
Value notBody(CallContext &c)
{
    return Value::logical(!c.arg(0).toLogical());
}

Value sqrtBody(CallContext &c)
{
    double x = c.arg(0).toNumber();
    if (x < 0)
        return checkedResult("SQRT", c.arg(0), NAN);
    return Value::number(std::sqrt(x));
}

Value logBody(CallContext &c)
{
    double x = c.arg(0).toNumber();
    return checkedResult("LOG", c.arg(0), x > 0 ? std::log(x) : NAN);
}

Value log10Body(CallContext &c)
{
    double x = c.arg(0).toNumber();
    return checkedResult("LOG10", c.arg(0), x > 0 ? std::log10(x) : NAN);
}

Value expBody(CallContext &c)
{
    double v = std::exp(c.arg(0).toNumber());
    if (!std::isfinite(v))
        throw ERunError::overflow();
    return Value::number(v);
}

Value absBody(CallContext &c)
{
    return Value::number(std::fabs(c.arg(0).toNumber()));
}
Value intBody(CallContext &c)
{
    return Value::number(std::trunc(c.arg(0).toNumber()));
}
Value arctanBody(CallContext &c)
{
    return Value::number(std::atan(c.arg(0).toNumber()));
}
Value atn2Body(CallContext &c)
{
    return Value::number(std::atan2(c.arg(0).toNumber(), c.arg(1).toNumber()));
}

Value lenBody(CallContext &c)
{
    return Value::integer(int32_t(stdlib::textArg(c, 0).size()));
}

Value substrBody(CallContext &c)
{
    const stdlib::TextArg s = stdlib::textArg(c, 0);
    int32_t from = c.arg(1).toInteger();
    int32_t count = c.argc > 2 ? c.arg(2).toInteger() : 0;
    if (from <= 0 || count < 0 || size_t(from) > s.size())
        return Value::text(std::string_view());
    size_t n = count == 0 ? std::string_view::npos : size_t(count);
    return Value::text(s.substr(size_t(from - 1), n));
}

Value strBody(CallContext &c)
{
    int32_t width = c.arg(1).toInteger();
    int32_t decimals = c.argc > 2 ? c.arg(2).toInteger() : 0;
    std::string s = formatFixed(c.arg(0).toNumber(), width < 1 ? 1 : width, decimals);
    if (int32_t(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), ' ');
    return Value::text(std::move(s));
}

Value chrBody(CallContext &c)
{
    return Value::text(std::string(1, char(c.arg(0).toInteger() & 0xFF)));
}

Value ascBody(CallContext &c)
{
    const stdlib::TextArg s = stdlib::textArg(c, 0);
    return Value::integer(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

int datePart(const Value &v, char part)
{
    if (!v.isDate())
        return 0;
    int y, m, d;
    civilFromDayNumber(v.rawNumber(), y, m, d);
    return part == 'y' ? y : part == 'm' ? m : d;
}

Value dayBody(CallContext &c)
{
    return Value::integer(datePart(c.arg(0), 'd'));
}
Value monthBody(CallContext &c)
{
    return Value::integer(datePart(c.arg(0), 'm'));
}
Value yearBody(CallContext &c)
{
    return Value::integer(datePart(c.arg(0), 'y'));
}

Value dateBody(CallContext &)
{
    QDate today = QDate::currentDate();
    return Value::date(dayNumber(today.year(), today.month(), today.day()));
}

Value ctodBody(CallContext &c)
{
    std::string s = c.arg(0).toText();
    double d = 0;
    if (!parseDate(s, d))
        throw ERunError::conversion(QStringLiteral("'%1' не является датой").arg(fromCp1251(s)));
    return Value::date(d);
}

} // namespace

void registerStdCoreFunctions(BodyTable &t)
{
    t.standard("MAX", maxBody);
    t.standard("MIN", minBody);
    t.standard("IIF", iifBody);
    t.standard("NOT", notBody);
    t.standard("SQRT", sqrtBody);
    t.standard("LOG", logBody);
    t.standard("LOG10", log10Body);
    t.standard("EXP", expBody);
    t.standard("ABS", absBody);
    t.standard("INT", intBody);
    t.standard("ARCTAN", arctanBody);
    t.standard("ATN2", atn2Body);
    t.standard("LEN", lenBody);
    t.standard("SUBSTR", substrBody);
    t.standard("STR", strBody);
    t.standard("CHR", chrBody);
    t.standard("ASC", ascBody);
    t.standard("DAY", dayBody);
    t.standard("MONTH", monthBody);
    t.standard("YEAR", yearBody);
    t.standard("DATE", dateBody);
    t.standard("CTOD", ctodBody);
}

} // namespace lang
