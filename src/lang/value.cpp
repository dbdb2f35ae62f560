#include "lang/value.h"

#include "lang/lang_error.h"
#include "lang/text_format.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace lang {

Value::TextRep *Value::newText(size_t size)
{
    // Texts a program builds are bounded far below this; beyond it the count would not fit.
    if (size >= std::numeric_limits<uint32_t>::max())
        throw ERunError(QStringLiteral("Слишком длинная строка"));
    void *block = std::malloc(offsetof(TextRep, bytes) + size + 1);
    if (!block)
        throw std::bad_alloc();
    TextRep *t = static_cast<TextRep *>(block);
    t->refs = 1;
    t->size = uint32_t(size);
    t->bytes[size] = '\0';
    return t;
}

void Value::freeText(TextRep *t) noexcept
{
    std::free(t);
}

Value Value::text(std::string_view cp1251)
{
    TextRep *t = newText(cp1251.size());
    if (!cp1251.empty())
        std::memcpy(t->bytes, cp1251.data(), cp1251.size());
    Value r;
    r.kind_ = ValueKind::Text;
    r.u_.t = t;
    return r;
}

Value Value::joined(std::string_view first, std::string_view second)
{
    TextRep *t = newText(first.size() + second.size());
    if (!first.empty())
        std::memcpy(t->bytes, first.data(), first.size());
    if (!second.empty())
        std::memcpy(t->bytes + first.size(), second.data(), second.size());
    Value r;
    r.kind_ = ValueKind::Text;
    r.u_.t = t;
    return r;
}

Value Value::text(std::string &&cp1251)
{
    return text(std::string_view(cp1251));
}

Value Value::fromQString(const QString &s)
{
    return text(toCp1251(s));
}

namespace {

[[noreturn]] void throwNotNumber(std::string_view text)
{
    throw ERunError::conversion(
        QStringLiteral("Не могу преобразовать строку \"%1\" в число").arg(fromCp1251(text)));
}

double textToNumber(std::string_view text)
{
    double v = 0;
    if (!parseNumber(text, v))
        throwNotNumber(text);
    return v;
}

} // namespace

double Value::toNumberSlow() const
{
    switch (kind_) {
    case ValueKind::Number:
    case ValueKind::Date:
        return u_.num;
    case ValueKind::Integer:
        return u_.i;
    case ValueKind::Logical:
        return u_.b ? -1.0 : 0.0;
    case ValueKind::Text:
        return textToNumber(rawText());
    case ValueKind::Empty:
        break;
    }
    return 0;
}

int32_t Value::toInteger() const
{
    if (kind_ == ValueKind::Integer)
        return u_.i;
    double v = std::nearbyint(toNumber());
    if (v < double(std::numeric_limits<int32_t>::min()) ||
        v > double(std::numeric_limits<int32_t>::max()))
        throw ERunError::conversion(QStringLiteral("Число %1 вне диапазона целых чисел")
                                        .arg(QString::fromStdString(formatGeneral15(toNumber()))));
    return int32_t(v);
}

std::string Value::toText() const
{
    switch (kind_) {
    case ValueKind::Number:
        return formatGeneral15(u_.num);
    case ValueKind::Integer:
        return std::to_string(u_.i);
    case ValueKind::Date:
        return formatDate(u_.num);
    case ValueKind::Logical:
        return u_.b ? "True" : "False";
    case ValueKind::Text:
        return std::string(rawText());
    case ValueKind::Empty:
        break;
    }
    return {};
}

QString Value::toQString() const
{
    return fromCp1251(toText());
}

bool Value::toCondition() const
{
    switch (kind_) {
    case ValueKind::Logical:
        return u_.b;
    case ValueKind::Number:
    case ValueKind::Date:
        return u_.num != 0;
    case ValueKind::Integer:
        return u_.i != 0;
    case ValueKind::Text: {
        std::string up = upperCp1251(rawText());
        size_t b = up.find_first_not_of(' '), e = up.find_last_not_of(' ');
        std::string_view t =
            b == std::string::npos ? std::string_view() : std::string_view(up).substr(b, e - b + 1);
        if (t == "TRUE")
            return true;
        if (t == "FALSE")
            return false;
        return textToNumber(rawText()) != 0;
    }
    case ValueKind::Empty:
        break;
    }
    return false;
}

char Value::kindLetter() const noexcept
{
    switch (kind_) {
    case ValueKind::Number:
    case ValueKind::Integer:
        return 'N';
    case ValueKind::Logical:
        return 'L';
    case ValueKind::Text:
        return 'C';
    case ValueKind::Date:
        return 'D';
    case ValueKind::Empty:
        break;
    }
    return 'U';
}

namespace {

// A floating result that is not finite never becomes a value.
Value checkedNumber(double v, const char *what)
{
    if (std::isfinite(v))
        return Value::number(v);
    if (std::isnan(v))
        throw ERunError::invalidOp(QString::fromLatin1(what));
    throw ERunError::overflow();
}

Value checkedDate(double v)
{
    if (!std::isfinite(v))
        throw ERunError::overflow();
    return Value::date(v);
}

int32_t toBits(const Value &v)
{
    if (v.kind() == ValueKind::Logical)
        return v.rawLogical() ? -1 : 0;
    return v.toInteger();
}

int compareNumbers(double x, double y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

Value plus(const Value &a, const Value &b)
{
    if (a.isText() && b.isText())
        return Value::joined(a.rawText(), b.rawText());
    double sum = a.toNumber() + b.toNumber();
    if (a.isDate() || b.isDate())
        return checkedDate(sum);
    return checkedNumber(sum, "+");
}

Value minus(const Value &a, const Value &b)
{
    double diff = a.toNumber() - b.toNumber();
    if (a.isDate() && !b.isDate())
        return checkedDate(diff);
    return checkedNumber(diff, "-");
}

Value divide(const Value &a, const Value &b)
{
    double x = a.toNumber(), y = b.toNumber();
    if (y == 0)
        throw ERunError::zeroDivide();
    return checkedNumber(x / y, "/");
}

Value logic(BinaryOp op, const Value &a, const Value &b)
{
    if (a.isLogical() && b.isLogical()) {
        bool x = a.rawLogical(), y = b.rawLogical();
        return Value::logical(op == BinaryOp::And  ? (x && y)
                              : op == BinaryOp::Or ? (x || y)
                                                   : (x != y));
    }
    int32_t x = toBits(a), y = toBits(b);
    return Value::integer(op == BinaryOp::And ? (x & y) : op == BinaryOp::Or ? (x | y) : (x ^ y));
}

} // namespace

int compareValues(const Value &a, const Value &b)
{
    if (a.isText() && b.isText())
        return a.rawText().compare(b.rawText()) < 0 ? -1 : (a.rawText() == b.rawText() ? 0 : 1);
    if (a.isText() && b.isEmpty())
        return a.rawText().empty() ? 0 : 1;
    if (a.isEmpty() && b.isText())
        return b.rawText().empty() ? 0 : -1;
    if (a.isLogical() && b.isLogical())
        return int(a.rawLogical()) - int(b.rawLogical());
    return compareNumbers(a.toNumber(), b.toNumber());
}

Value applyBinary(BinaryOp op, const Value &a, const Value &b)
{
    switch (op) {
    case BinaryOp::Equal:
        return Value::logical(compareValues(a, b) == 0);
    case BinaryOp::Less:
        return Value::logical(compareValues(a, b) < 0);
    case BinaryOp::Greater:
        return Value::logical(compareValues(a, b) > 0);
    case BinaryOp::LessEqual:
        return Value::logical(compareValues(a, b) <= 0);
    case BinaryOp::GreaterEqual:
        return Value::logical(compareValues(a, b) >= 0);
    case BinaryOp::NotEqual:
        return Value::logical(compareValues(a, b) != 0);
    case BinaryOp::Plus:
        return plus(a, b);
    case BinaryOp::Minus:
        return minus(a, b);
    case BinaryOp::Times:
        return checkedNumber(a.toNumber() * b.toNumber(), "*");
    case BinaryOp::Divide:
        return divide(a, b);
    case BinaryOp::Power:
        return checkedNumber(std::pow(a.toNumber(), b.toNumber()), "^");
    case BinaryOp::Percent:
        return checkedNumber(a.toNumber() * b.toNumber() / 100.0, "%");
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor:
        return logic(op, a, b);
    }
    return {};
}

} // namespace lang
