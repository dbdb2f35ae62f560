// Check digits of identification numbers, and the two functions of the language that apply
// them (CHECKINN, CHECKPFC).
#include "lang/payroll/hr_checks.h"

#include "lang/function_bodies.h"
#include "lang/text_format.h"

#include <array>

namespace lang {

namespace {

int digitAt(const QString &s, int i)
{
    const QChar c = s.at(i);
    return c.isDigit() ? c.digitValue() : 0;
}

bool allDigits(const QString &s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The weighted sum of the digits before position `weights.size()`, modulo 11 and then 10.
template <size_t N> int innCheckDigit(const QString &s, const std::array<int, N> &weights)
{
    int sum = 0;
    for (size_t i = 0; i < N; ++i)
        sum += weights[i] * digitAt(s, int(i));
    return sum % 11 % 10;
}

} // namespace

bool CheckInn(const QString &number)
{
    const QString s = number.trimmed();
    if (!allDigits(s))
        return false;
    if (s.size() == 10)
        return innCheckDigit(s, std::array<int, 9>{2, 4, 10, 3, 5, 9, 4, 6, 8}) == digitAt(s, 9);
    if (s.size() == 12)
        return innCheckDigit(s, std::array<int, 10>{7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) ==
                   digitAt(s, 10) &&
               innCheckDigit(s, std::array<int, 11>{3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) ==
                   digitAt(s, 11);
    return false;
}

bool CheckPfc(const QString &number)
{
    // Characters 1-3, 5-7, 9-11 and 13-14: the groups without their separators.
    const QString digits =
        (number.mid(0, 3) + number.mid(4, 3) + number.mid(8, 3) + number.mid(12, 2)).trimmed();
    if (digits.size() != 11)
        return false;
    int sum = 0;
    qint64 body = 0;
    for (int i = 0; i < 9; ++i) {
        sum += (9 - i) * digitAt(digits, i);
        body = body * 10 + digitAt(digits, i);
    }
    if (body <= 1001998)
        return true;
    const int check = sum % 101 % 100;
    return check == digitAt(digits, 9) * 10 + digitAt(digits, 10);
}

namespace {

// The number as the program passed it: a text as it stands, a number as its digits.
QString numberText(const CallContext &c)
{
    return fromCp1251(c.arg(0).toText());
}

Value checkInnBody(CallContext &c)
{
    return Value::logical(CheckInn(numberText(c)));
}

Value checkPfcBody(CallContext &c)
{
    return Value::logical(CheckPfc(numberText(c)));
}

} // namespace

void registerCheckFunctions(BodyTable &t)
{
    t.payroll("CHECKINN", checkInnBody);
    t.payroll("CHECKPFC", checkPfcBody);
}

} // namespace lang
