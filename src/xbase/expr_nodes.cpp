// Fields, literals and operators of the expression tree.
#include "xbase/error.h"
#include "xbase/expr_node.h"
#include "xbase/expr_number.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace xbase {

double ExprNode::num(EvalCtx &ctx) const
{
    expr_detail::throwRuntime(ctx, "число");
}
int32_t ExprNode::date(EvalCtx &ctx) const
{
    expr_detail::throwRuntime(ctx, "дата");
}
bool ExprNode::log(EvalCtx &ctx) const
{
    expr_detail::throwRuntime(ctx, "логическое значение");
}
void ExprNode::str(EvalCtx &ctx) const
{
    expr_detail::throwRuntime(ctx, "строка");
}

namespace expr_detail {

void throwTypeMismatch(const std::string &text, const std::string &what)
{
    throw Error(ErrorCode::TypeMismatch,
                "Несовместимые типы данных (" + what + ") в выражении «" + text + "»");
}

void throwRuntime(const EvalCtx &ctx, const std::string &what)
{
    // Reaching a node through a method of another type is a fault of this compiler, never of
    // the expression; still, report it as an error rather than ending the program.
    throw Error(ErrorCode::TypeMismatch, "Ошибка вычисления (" + what + ") в выражении «" +
                                             (ctx.text ? *ctx.text : std::string()) + "»");
}

namespace {

// ---- fields ---------------------------------------------------------------------------------

class FieldNode : public ExprNode
{
public:
    FieldNode(ExprType t, const FieldInfo &f, int index, std::string alias)
        : ExprNode(t, t == ExprType::Numeric ? f.decimals : 0), index_(index),
          offset_(size_t(f.offset)), length_(size_t(f.length)), alias_(std::move(alias))
    {
        if (alias_.empty())
            fieldType = f.type;
    }
    std::string_view rawBytes(EvalCtx &ctx) const override { return bytes(ctx); }
    bool fieldPlace(size_t &offset, size_t &length) const override
    {
        offset = offset_;
        length = length_;
        return alias_.empty();
    }

protected:
    const RecordSource &source(EvalCtx &ctx) const
    {
        if (alias_.empty())
            return *ctx.rec;
        const RecordSource *src = ctx.aliases ? ctx.aliases->resolve(alias_) : nullptr;
        if (!src)
            throw Error(ErrorCode::UnknownAlias, "Таблица «" + alias_ +
                                                     "» не открыта (выражение «" +
                                                     (ctx.text ? *ctx.text : std::string()) + "»)");
        return *src;
    }
    // The field's bytes; empty when the record is too short to hold them (read as blank).
    std::string_view bytes(EvalCtx &ctx) const
    {
        std::string_view rec = source(ctx).record();
        if (offset_ + length_ > rec.size())
            return {};
        return rec.substr(offset_, length_);
    }

    int index_;
    size_t offset_, length_;
    std::string alias_;
};

class CharField : public FieldNode
{
public:
    using FieldNode::FieldNode;
    void str(EvalCtx &ctx) const override
    {
        std::string_view b = bytes(ctx);
        if (b.empty())
            ctx.buf->append(length_, ' ');
        else
            ctx.buf->append(b);
    }
    bool keyPieces(std::vector<KeyPiece> &out) const override
    {
        if (!alias_.empty())
            return false;
        out.push_back({KeyPiece::Kind::Copy, offset_, length_});
        return true;
    }
};

class MemoField : public FieldNode
{
public:
    using FieldNode::FieldNode;
    void str(EvalCtx &ctx) const override { ctx.buf->append(source(ctx).memo(index_)); }
};

class NumField : public FieldNode
{
public:
    using FieldNode::FieldNode;
    double num(EvalCtx &ctx) const override { return exprnum::parse(bytes(ctx)); }
};

// Visual FoxPro binary numbers: I (int32), B (double), Y (int64 / 10000), little-endian.
class BinaryNumField : public FieldNode
{
public:
    BinaryNumField(char kind, const FieldInfo &f, int index, std::string alias)
        : FieldNode(ExprType::Numeric, f, index, std::move(alias)), kind_(kind)
    {
        decimals = kind == 'Y' ? 4 : kind == 'B' ? f.decimals : 0;
    }
    double num(EvalCtx &ctx) const override
    {
        std::string_view b = bytes(ctx);
        unsigned char raw[8] = {};
        std::memcpy(raw, b.data(), std::min<size_t>(b.size(), 8));
        uint64_t u = 0;
        for (int i = 7; i >= 0; --i)
            u = (u << 8) | raw[i];
        switch (kind_) {
        case 'I':
            return double(int32_t(uint32_t(u)));
        case 'Y':
            return double(int64_t(u)) / 10000.0;
        default: {
            double d;
            std::memcpy(&d, &u, 8);
            return d;
        }
        }
    }

private:
    char kind_;
};

class DateField : public FieldNode
{
public:
    using FieldNode::FieldNode;
    int32_t date(EvalCtx &ctx) const override { return jdn::fromDtos(bytes(ctx)); }
};

// Visual FoxPro datetime: the day number in the first four bytes.
class DateTimeField : public FieldNode
{
public:
    using FieldNode::FieldNode;
    int32_t date(EvalCtx &ctx) const override
    {
        std::string_view b = bytes(ctx);
        if (b.size() < 4)
            return 0;
        auto u = [&](int i) { return uint32_t(static_cast<unsigned char>(b[size_t(i)])); };
        auto day = int32_t(u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24);
        // A day outside the years 1..9999 is a damaged value: read it as the empty date.
        return day >= jdn::fromYmd(1, 1, 1) && day <= jdn::fromYmd(9999, 12, 31) ? day : 0;
    }
};

class LogField : public FieldNode
{
public:
    using FieldNode::FieldNode;
    bool log(EvalCtx &ctx) const override
    {
        std::string_view b = bytes(ctx);
        if (b.empty())
            return false;
        char c = b[0];
        return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
};

// ---- literals -------------------------------------------------------------------------------

class CharLiteral : public ExprNode
{
public:
    explicit CharLiteral(std::string s) : ExprNode(ExprType::Char), s_(std::move(s)) {}
    void str(EvalCtx &ctx) const override { ctx.buf->append(s_); }
    const std::string *constantText() const override { return &s_; }

private:
    std::string s_;
};

class NumberLiteral : public ExprNode
{
public:
    NumberLiteral(double v, int dec) : ExprNode(ExprType::Numeric, dec), v_(v) {}
    double num(EvalCtx &) const override { return v_; }
    const double *constantNumber() const override { return &v_; }

private:
    double v_;
};

class DateLiteral : public ExprNode
{
public:
    explicit DateLiteral(int32_t d) : ExprNode(ExprType::Date), d_(d) {}
    int32_t date(EvalCtx &) const override { return d_; }

private:
    int32_t d_;
};

class LogicalLiteral : public ExprNode
{
public:
    explicit LogicalLiteral(bool v) : ExprNode(ExprType::Logical), v_(v) {}
    bool log(EvalCtx &) const override { return v_; }

private:
    bool v_;
};

// ---- operators ------------------------------------------------------------------------------

class Binary : public ExprNode
{
public:
    Binary(ExprType t, int dec, NodePtr l, NodePtr r)
        : ExprNode(t, dec), l_(std::move(l)), r_(std::move(r))
    {
    }

protected:
    NodePtr l_, r_;
};

class Concat : public Binary
{
public:
    Concat(NodePtr l, NodePtr r) : Binary(ExprType::Char, 0, std::move(l), std::move(r)) {}
    void str(EvalCtx &ctx) const override
    {
        l_->str(ctx);
        r_->str(ctx);
    }
    bool keyPieces(std::vector<KeyPiece> &out) const override
    {
        return l_->keyPieces(out) && r_->keyPieces(out);
    }
};

// "ab  " - "cd" = "abcd  ": the left operand's trailing blanks move to the end.
class ConcatTrim : public Binary
{
public:
    ConcatTrim(NodePtr l, NodePtr r) : Binary(ExprType::Char, 0, std::move(l), std::move(r)) {}
    void str(EvalCtx &ctx) const override
    {
        std::string &b = *ctx.buf;
        size_t start = appendStr(ctx, *l_);
        size_t mid = b.size();
        size_t blanks = 0;
        while (mid - blanks > start && b[mid - blanks - 1] == ' ')
            ++blanks;
        r_->str(ctx);
        std::rotate(b.begin() + std::ptrdiff_t(mid - blanks), b.begin() + std::ptrdiff_t(mid),
                    b.end());
    }
};

class Arith : public Binary
{
public:
    Arith(BinOp op, int dec, NodePtr l, NodePtr r)
        : Binary(ExprType::Numeric, dec, std::move(l), std::move(r)), op_(op)
    {
    }
    double num(EvalCtx &ctx) const override
    {
        double a = l_->num(ctx), b = r_->num(ctx);
        switch (op_) {
        case BinOp::Add:
            return a + b;
        case BinOp::Sub:
            return a - b;
        case BinOp::Mul:
            return a * b;
        case BinOp::Div:
            if (b == 0)
                divisionByZero(ctx);
            return a / b;
        case BinOp::Mod:
            if (b == 0)
                divisionByZero(ctx);
            // The result takes the divisor's sign: -7 % 3 = 2.
            return a - b * std::floor(a / b);
        default:
            return std::pow(a, b);
        }
    }

private:
    [[noreturn]] static void divisionByZero(EvalCtx &ctx)
    {
        throw Error(ErrorCode::BadValue,
                    "Деление на ноль в выражении «" + (ctx.text ? *ctx.text : std::string()) + "»");
    }
    BinOp op_;
};

// date + n, n + date, date - n: an empty date stays empty.
class DateShift : public Binary
{
public:
    DateShift(NodePtr date, NodePtr days, bool minus)
        : Binary(ExprType::Date, 0, std::move(date), std::move(days)), minus_(minus)
    {
    }
    int32_t date(EvalCtx &ctx) const override
    {
        int32_t d = l_->date(ctx);
        double n = r_->num(ctx);
        if (d <= 0)
            return 0;
        double r = minus_ ? d - std::trunc(n) : d + std::trunc(n);
        // Days outside the years 1..9999 (or no number at all) have no date.
        if (!(r >= jdn::fromYmd(1, 1, 1) && r <= jdn::fromYmd(9999, 12, 31)))
            return 0;
        return int32_t(r);
    }

private:
    bool minus_;
};

class DateDiff : public Binary
{
public:
    DateDiff(NodePtr l, NodePtr r) : Binary(ExprType::Numeric, 0, std::move(l), std::move(r)) {}
    double num(EvalCtx &ctx) const override { return double(l_->date(ctx)) - r_->date(ctx); }
};

class Compare : public Binary
{
public:
    Compare(BinOp op, NodePtr l, NodePtr r)
        : Binary(ExprType::Logical, 0, std::move(l), std::move(r)), op_(op)
    {
    }
    bool log(EvalCtx &ctx) const override
    {
        if (op_ == BinOp::EqEq && l_->type == ExprType::Char)
            return sameBytes(ctx);
        int c = compareValues(ctx, *l_, *r_);
        switch (op_) {
        case BinOp::Eq:
        case BinOp::EqEq:
            return c == 0;
        case BinOp::Ne:
            return c != 0;
        case BinOp::Lt:
            return c < 0;
        case BinOp::Gt:
            return c > 0;
        case BinOp::Le:
            return c <= 0;
        default:
            return c >= 0;
        }
    }

private:
    bool sameBytes(EvalCtx &ctx) const
    {
        std::string &b = *ctx.buf;
        size_t a = appendStr(ctx, *l_);
        size_t mid = appendStr(ctx, *r_);
        bool eq = b.size() - mid == mid - a && b.compare(a, mid - a, b, mid, mid - a) == 0;
        b.resize(a);
        return eq;
    }
    BinOp op_;
};

// "a" $ "abc": the left text occurs in the right one (an empty left text never does).
class Contains : public Binary
{
public:
    Contains(NodePtr l, NodePtr r) : Binary(ExprType::Logical, 0, std::move(l), std::move(r)) {}
    bool log(EvalCtx &ctx) const override
    {
        std::string &b = *ctx.buf;
        size_t a = appendStr(ctx, *l_);
        size_t mid = appendStr(ctx, *r_);
        std::string_view needle(b.data() + a, mid - a), hay(b.data() + mid, b.size() - mid);
        bool found = !needle.empty() && hay.find(needle) != std::string_view::npos;
        b.resize(a);
        return found;
    }
};

class Logic : public Binary
{
public:
    Logic(bool isAnd, NodePtr l, NodePtr r)
        : Binary(ExprType::Logical, 0, std::move(l), std::move(r)), and_(isAnd)
    {
    }
    bool log(EvalCtx &ctx) const override
    {
        bool a = l_->log(ctx);
        if (and_ ? !a : a)
            return a;
        return r_->log(ctx);
    }

private:
    bool and_;
};

class Not : public ExprNode
{
public:
    explicit Not(NodePtr n) : ExprNode(ExprType::Logical), n_(std::move(n)) {}
    bool log(EvalCtx &ctx) const override { return !n_->log(ctx); }

private:
    NodePtr n_;
};

class Negate : public ExprNode
{
public:
    explicit Negate(NodePtr n) : ExprNode(ExprType::Numeric, n->decimals), n_(std::move(n)) {}
    double num(EvalCtx &ctx) const override { return -n_->num(ctx); }

private:
    NodePtr n_;
};

const char *typeName(ExprType t)
{
    switch (t) {
    case ExprType::Char:
        return "C";
    case ExprType::Numeric:
        return "N";
    case ExprType::Date:
        return "D";
    case ExprType::Logical:
        return "L";
    default:
        return "?";
    }
}

[[noreturn]] void mismatch(const BuildCtx &b, const char *op, const NodePtr &l, const NodePtr &r)
{
    throwTypeMismatch(b.text, std::string(typeName(l->type)) + " " + op + " " + typeName(r->type));
}

} // namespace

int compareChar(std::string_view a, std::string_view b, bool exact)
{
    size_t common = std::min(a.size(), b.size());
    int c = common ? std::memcmp(a.data(), b.data(), common) : 0;
    if (c != 0)
        return c;
    if (!exact) {
        // Compared up to the end of the right operand: a longer left side still matches.
        return a.size() < b.size() ? -1 : 0;
    }
    // The shorter side counts as padded with blanks.
    std::string_view rest = a.size() > b.size() ? a.substr(common) : b.substr(common);
    int sign = a.size() > b.size() ? 1 : -1;
    for (char ch : rest) {
        auto u = static_cast<unsigned char>(ch);
        if (u != ' ')
            return u > ' ' ? sign : -sign;
    }
    return 0;
}

int compareValues(EvalCtx &ctx, const ExprNode &l, const ExprNode &r)
{
    switch (l.type) {
    case ExprType::Numeric:
        return exprnum::compare(l.num(ctx), r.num(ctx));
    case ExprType::Date: {
        int32_t a = l.date(ctx), b = r.date(ctx);
        return a < b ? -1 : a > b;
    }
    case ExprType::Logical:
        return int(l.log(ctx)) - int(r.log(ctx));
    default: {
        std::string &buf = *ctx.buf;
        size_t a = appendStr(ctx, l);
        size_t mid = appendStr(ctx, r);
        int c = compareChar(std::string_view(buf.data() + a, mid - a),
                            std::string_view(buf.data() + mid, buf.size() - mid), ctx.exact);
        buf.resize(a);
        return c;
    }
    }
}

NodePtr makeField(const FieldInfo &f, int index, std::string alias)
{
    switch (f.type) {
    case 'N':
    case 'F':
        return std::make_unique<NumField>(ExprType::Numeric, f, index, std::move(alias));
    case 'I':
    case 'B':
    case 'Y':
        return std::make_unique<BinaryNumField>(f.type, f, index, std::move(alias));
    case 'D':
        return std::make_unique<DateField>(ExprType::Date, f, index, std::move(alias));
    case 'T':
        return std::make_unique<DateTimeField>(ExprType::Date, f, index, std::move(alias));
    case 'L':
        return std::make_unique<LogField>(ExprType::Logical, f, index, std::move(alias));
    case 'M':
    case 'G':
        return std::make_unique<MemoField>(ExprType::Char, f, index, std::move(alias));
    default:
        return std::make_unique<CharField>(ExprType::Char, f, index, std::move(alias));
    }
}

NodePtr makeCharLiteral(std::string bytes)
{
    return std::make_unique<CharLiteral>(std::move(bytes));
}
NodePtr makeNumberLiteral(double v, int dec)
{
    return std::make_unique<NumberLiteral>(v, dec);
}
NodePtr makeDateLiteral(int32_t d)
{
    return std::make_unique<DateLiteral>(d);
}
NodePtr makeLogicalLiteral(bool v)
{
    return std::make_unique<LogicalLiteral>(v);
}

NodePtr makeBinary(const BuildCtx &b, BinOp op, NodePtr l, NodePtr r, const char *opText)
{
    ExprType lt = l->type, rt = r->type;
    const ExprType C = ExprType::Char, N = ExprType::Numeric, D = ExprType::Date,
                   L = ExprType::Logical;
    int maxDec = std::max(l->decimals, r->decimals);
    switch (op) {
    case BinOp::Add:
        if (lt == C && rt == C)
            return std::make_unique<Concat>(std::move(l), std::move(r));
        if (lt == N && rt == N)
            return std::make_unique<Arith>(op, maxDec, std::move(l), std::move(r));
        if (lt == D && rt == N)
            return std::make_unique<DateShift>(std::move(l), std::move(r), false);
        if (lt == N && rt == D)
            return std::make_unique<DateShift>(std::move(r), std::move(l), false);
        break;
    case BinOp::Sub:
        if (lt == C && rt == C)
            return std::make_unique<ConcatTrim>(std::move(l), std::move(r));
        if (lt == N && rt == N)
            return std::make_unique<Arith>(op, maxDec, std::move(l), std::move(r));
        if (lt == D && rt == N)
            return std::make_unique<DateShift>(std::move(l), std::move(r), true);
        if (lt == D && rt == D)
            return std::make_unique<DateDiff>(std::move(l), std::move(r));
        break;
    case BinOp::Mul:
    case BinOp::Div:
    case BinOp::Mod:
    case BinOp::Pow:
        if (lt == N && rt == N) {
            int dec = op == BinOp::Mul   ? std::min(l->decimals + r->decimals, 18)
                      : op == BinOp::Mod ? maxDec
                                         : std::max(2, maxDec);
            return std::make_unique<Arith>(op, dec, std::move(l), std::move(r));
        }
        break;
    case BinOp::Contains:
        if (lt == C && rt == C)
            return std::make_unique<Contains>(std::move(l), std::move(r));
        break;
    case BinOp::And:
    case BinOp::Or:
        if (lt == L && rt == L)
            return std::make_unique<Logic>(op == BinOp::And, std::move(l), std::move(r));
        break;
    default: // relational
        if (lt == rt && lt != ExprType::Error)
            return std::make_unique<Compare>(op, std::move(l), std::move(r));
        break;
    }
    mismatch(b, opText, l, r);
}

NodePtr makeNegate(const BuildCtx &b, NodePtr n)
{
    if (n->type != ExprType::Numeric)
        throwTypeMismatch(b.text, std::string("-") + typeName(n->type));
    return std::make_unique<Negate>(std::move(n));
}

NodePtr makeNot(const BuildCtx &b, NodePtr n)
{
    if (n->type != ExprType::Logical)
        throwTypeMismatch(b.text, std::string("NOT ") + typeName(n->type));
    return std::make_unique<Not>(std::move(n));
}

} // namespace expr_detail
} // namespace xbase
