// A value of the algorithm language: empty, number (double), integer (32-bit, from functions
// that count or index), text, date or logical.
//
// Texts are single-byte strings in the Windows Cyrillic code page (CP1251), held in a shared
// immutable buffer: copying a value never copies its characters, and a value is 16 bytes, so the
// interpreter moves values around without allocating. Dates are day numbers counted from
// 30.12.1899 with the time of day as the fraction; the empty date is 31.12.1899 (day 1).
//
// The reference count of a text is not atomic: values belong to the one thread that runs the
// programs.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace lang {

enum class ValueKind : uint8_t
{
    Empty,
    Number,
    Integer,
    Text,
    Date,
    Logical
};

class Value
{
public:
    Value() noexcept : kind_(ValueKind::Empty) { u_.num = 0; }
    ~Value() { release(); }
    Value(const Value &o) noexcept : kind_(o.kind_), u_(o.u_) { retain(); }
    Value(Value &&o) noexcept : kind_(o.kind_), u_(o.u_) { o.kind_ = ValueKind::Empty; }
    Value &operator=(const Value &o) noexcept
    {
        if (this != &o) {
            o.retain();
            release();
            kind_ = o.kind_;
            u_ = o.u_;
        }
        return *this;
    }
    Value &operator=(Value &&o) noexcept
    {
        if (this != &o) {
            release();
            kind_ = o.kind_;
            u_ = o.u_;
            o.kind_ = ValueKind::Empty;
        }
        return *this;
    }

    static Value number(double v) noexcept
    {
        Value r;
        r.kind_ = ValueKind::Number;
        r.u_.num = v;
        return r;
    }
    static Value integer(int32_t v) noexcept
    {
        Value r;
        r.kind_ = ValueKind::Integer;
        r.u_.i = v;
        return r;
    }
    static Value logical(bool v) noexcept
    {
        Value r;
        r.kind_ = ValueKind::Logical;
        r.u_.b = v;
        return r;
    }
    static Value date(double dayNumber) noexcept
    {
        Value r;
        r.kind_ = ValueKind::Date;
        r.u_.num = dayNumber;
        return r;
    }
    // Bytes in CP1251.
    static Value text(std::string_view cp1251);
    static Value text(std::string &&cp1251);
    static Value text(const char *cp1251) { return text(std::string_view(cp1251)); }
    // The two texts one after the other (the text + operator).
    static Value joined(std::string_view first, std::string_view second);
    // Unicode text converted to CP1251; a character the code page lacks becomes '?'. Use it for
    // texts the system itself makes; user text arrives as CP1251 already.
    static Value fromQString(const QString &s);

    ValueKind kind() const noexcept { return kind_; }
    bool isEmpty() const noexcept { return kind_ == ValueKind::Empty; }
    bool isText() const noexcept { return kind_ == ValueKind::Text; }
    bool isLogical() const noexcept { return kind_ == ValueKind::Logical; }
    bool isDate() const noexcept { return kind_ == ValueKind::Date; }
    // Number or integer.
    bool isNumeric() const noexcept
    {
        return kind_ == ValueKind::Number || kind_ == ValueKind::Integer;
    }

    // Raw payloads; valid only for the matching kind.
    double rawNumber() const noexcept { return u_.num; }
    int32_t rawInteger() const noexcept { return u_.i; }
    bool rawLogical() const noexcept { return u_.b; }
    std::string_view rawText() const noexcept
    {
        return kind_ == ValueKind::Text ? std::string_view(u_.t->bytes, u_.t->size)
                                        : std::string_view();
    }

    // Conversions as the functions and operators need them. A text that is not a number throws
    // ERunError (conversion). A logical counts -1 for true and 0 for false; a date gives its day
    // number; empty gives 0.
    double toNumber() const { return kind_ == ValueKind::Number ? u_.num : toNumberSlow(); }
    // Rounded half to even, as the platform converts a floating value to a whole number;
    // out of the 32-bit range throws ERunError.
    int32_t toInteger() const;
    // Numbers in the general format with 15 significant digits, dates dd.mm.yyyy, logicals
    // "True"/"False", empty "". CP1251 bytes.
    std::string toText() const;
    QString toQString() const;
    // True for logical true, a non-zero number or date, a text "TRUE"/"1"-like number; empty and
    // other texts are false. Conditions of IF, CASE and DO WHILE use it.
    bool toCondition() const;
    bool toLogical() const { return toCondition(); }
    // Day number of a date; other kinds as toNumber().
    double toDate() const { return toNumber(); }

    // In-place stores for the interpreter's hot paths (no reference counting unless the old
    // value was a text).
    void setNumber(double v) noexcept
    {
        release();
        kind_ = ValueKind::Number;
        u_.num = v;
    }
    void setLogical(bool v) noexcept
    {
        release();
        kind_ = ValueKind::Logical;
        u_.b = v;
    }

    // Kind letter: N, L, C, D or U.
    char kindLetter() const noexcept;

private:
    double toNumberSlow() const;
    // The bytes follow the counts in the same block: a text is one allocation.
    struct TextRep
    {
        uint32_t refs;
        uint32_t size;
        char bytes[1];
    };
    static TextRep *newText(size_t size);
    static void freeText(TextRep *t) noexcept;
    void retain() const noexcept
    {
        if (kind_ == ValueKind::Text)
            ++u_.t->refs;
    }
    void release() noexcept
    {
        if (kind_ == ValueKind::Text && --u_.t->refs == 0)
            freeText(u_.t);
    }

    ValueKind kind_;
    union {
        double num;
        int32_t i;
        bool b;
        TextRep *t;
    } u_;
};

// Operators of the language (opcodes 0..14). Each throws ERunError on a failure: division by
// zero, a text that is not a number, an overflow or an invalid operation (inf and NaN are never
// produced).
enum class BinaryOp : uint8_t
{
    Equal,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    NotEqual,
    Plus,
    Minus,
    Times,
    Divide,
    Power,
    Percent,
    And,
    Or,
    Xor
};
Value applyBinary(BinaryOp op, const Value &a, const Value &b);
// Ordering of two values: <0, 0, >0. Texts byte by byte (CP1251 order); a text against a number
// or date is converted to a number; logicals false before true.
int compareValues(const Value &a, const Value &b);

} // namespace lang
