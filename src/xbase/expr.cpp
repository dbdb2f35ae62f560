#include "xbase/expr.h"

#include "xbase/error.h"
#include "xbase/expr_node.h"
#include "xbase/expr_parser.h"
#include "xbase/short_copy.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <map>
#include <memory>

namespace xbase {
namespace {

std::atomic<bool> g_exact{false};

// The longest character key an index tag holds.
constexpr int kMaxKeyLength = 240;

// The evaluation buffer of this thread, lent to one evaluation at a time: a nested
// evaluation gets a fresh one, so nothing is shared by accident.
class Scratch
{
public:
    Scratch()
    {
        buf.swap(pool());
        buf.clear();
    }
    ~Scratch() { buf.swap(pool()); }
    std::string buf;

private:
    static std::string &pool()
    {
        thread_local std::string s;
        return s;
    }
};

// A record of the layout with every field blank: C blanks, N 0, D empty, L false, M empty.
class BlankRecord : public RecordSource
{
public:
    explicit BlankRecord(const RecordSource &layout) : layout_(layout)
    {
        size_t len = 1;
        for (const FieldInfo &f : layout.fields())
            len = std::max(len, size_t(f.offset + f.length));
        bytes_.assign(len, ' ');
    }
    const std::vector<FieldInfo> &fields() const override { return layout_.fields(); }
    std::string_view record() const override { return bytes_; }
    std::string memo(int) const override { return {}; }
    uint32_t recno() const override { return 0; }
    bool deleted() const override { return false; }
    CodePage codePage() const override { return layout_.codePage(); }

private:
    const RecordSource &layout_;
    std::string bytes_;
};

// Blank records of the aliased tables, for evaluating on a blank record.
class BlankAliases : public AliasResolver
{
public:
    explicit BlankAliases(const AliasResolver *real) : real_(real) {}
    const RecordSource *resolve(std::string_view alias) const override
    {
        const RecordSource *src = real_ ? real_->resolve(alias) : nullptr;
        if (!src)
            return nullptr;
        auto &slot = blanks_[std::string(alias)];
        if (!slot)
            slot = std::make_unique<BlankRecord>(*src);
        return slot.get();
    }

private:
    const AliasResolver *real_;
    mutable std::map<std::string, std::unique_ptr<BlankRecord>> blanks_;
};

[[noreturn]] void notCompiled()
{
    throw Error(ErrorCode::BadExpression, "Выражение не задано");
}

[[noreturn]] void wrongType(const std::string &text, const char *wanted)
{
    throw Error(ErrorCode::TypeMismatch,
                "Выражение «" + text + "» должно иметь " + wanted + " тип");
}

} // namespace

namespace {

// Whether STR(field, width) of an integer field as wide as `width` shows exactly its stored
// bytes: blanks, an optional minus, and digits without a leading zero up to the last byte.
bool showsAsStored(const char *f, size_t n)
{
    size_t i = n;
    while (i > 0 && unsigned(f[i - 1] - '0') <= 9)
        --i;
    const size_t digits = n - i;
    if (digits == 0 || (f[i] == '0' && digits > 1))
        return false;
    if (i > 0 && f[i - 1] == '-') {
        if (f[i] == '0')
            return false; // "-0"
        --i;
    }
    while (i > 0)
        if (f[--i] != ' ')
            return false;
    return true;
}

// The same for a field of at most eight bytes that the record holds eight bytes from, looked
// at as one word: which bytes are digits and which blanks, all at once. `inField` has the bits
// of the field's n bytes.
bool showsAsStoredWord(const char *f, size_t n, uint64_t inField)
{
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
    uint64_t x;
    std::memcpy(&x, f, 8);                        // byte i of the field in bits 8i..8i+7
    const uint64_t d = x ^ 0x3030303030303030ull; // digits become 0..9
    const uint64_t nonDigit = (((d & kLow7) + 0x7676767676767676ull) | d) & kHigh & inField;
    const size_t first = nonDigit ? size_t(63 - std::countl_zero(nonDigit)) / 8 + 1 : 0;
    if (first >= n)
        return false;                             // no digit at the end
    const uint64_t b = x ^ 0x2020202020202020ull; // blanks become 0
    const uint64_t before = first ? (uint64_t(1) << (8 * first)) - 1 : 0;
    const uint64_t nonBlank = (((b & kLow7) + kLow7) | b) & kHigh & before;
    const bool minus = nonBlank != 0;
    if (minus && (nonBlank != uint64_t(0x80) << (8 * (first - 1)) || f[first - 1] != '-'))
        return false;
    return f[first] != '0' || (n - first == 1 && !minus); // no leading zero, no "-0"
}

bool allBlank(const char *f, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (f[i] != ' ')
            return false;
    return true;
}

} // namespace

// A key of the simple shapes (ExprNode::keyPieces) built straight from the record bytes: bulk
// index builds evaluate a key for every record, and the node tree costs more than the bytes.
// Each piece is a step with its place in the record and in the key worked out beforehand.
struct KeyPlan
{
    struct Step
    {
        enum class Op
        {
            Copy,        // the bytes as stored
            Map,         // each byte through `map`
            StoredDigits // STR of a field as wide as STR shows it: the bytes when canonical
        };
        Op op;
        uint32_t from, to, length, width; // in the record, in the key, the field's, the key's
        uint64_t inField;                 // the field's bytes within a word (StoredDigits)
        const std::array<unsigned char, 256> *map;
    };
    std::vector<Step> steps;
    size_t recordNeed = 0; // record bytes the pieces read
    size_t wordNeed = 0;   // record bytes when the pieces are read in whole words
    size_t length = 0;     // key bytes they give

    explicit KeyPlan(const std::vector<KeyPiece> &pieces)
    {
        for (const KeyPiece &piece : pieces) {
            Step s{Step::Op::Copy,
                   uint32_t(piece.offset),
                   uint32_t(length),
                   uint32_t(piece.length),
                   uint32_t(piece.length),
                   0,
                   piece.map};
            if (piece.kind == KeyPiece::Kind::Map)
                s.op = Step::Op::Map;
            if (piece.kind == KeyPiece::Kind::Integer) {
                s.op = Step::Op::StoredDigits;
                s.width = uint32_t(piece.width);
                s.inField =
                    piece.length >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * piece.length)) - 1;
            }
            steps.push_back(s);
            recordNeed = std::max(recordNeed, piece.offset + piece.length);
            wordNeed = std::max(wordNeed, piece.offset + (piece.length + 7) / 8 * 8);
            length += s.width;
        }
    }

    // Copies n bytes as whole words: up to seven more bytes are read and written.
    static void copyWords(char *to, const char *from, size_t n)
    {
        for (size_t i = 0; i < n; i += 8)
            std::memcpy(to + i, from + i, 8);
    }

    // Writes the key to `out`, which has room for `length` + 8 bytes: when the record holds
    // every piece in whole words, each piece is copied a word at a time, the next piece
    // written over what the one before spilled. False when the record needs the whole
    // evaluation: too short to hold the fields, or digits that STR shows otherwise than
    // stored.
    bool run(std::string_view rec, char *out) const
    {
        if (rec.size() < recordNeed)
            return false;
        const bool words = rec.size() >= wordNeed;
        for (const Step &s : steps) {
            const char *from = rec.data() + s.from;
            char *to = out + s.to;
            switch (s.op) {
            case Step::Op::Copy:
                if (words)
                    copyWords(to, from, s.length);
                else
                    copyShort(to, from, s.length);
                break;
            case Step::Op::Map:
                expr_detail::mapBytes(from, s.length, *s.map, to);
                break;
            case Step::Op::StoredDigits:
                if (s.length == s.width && s.length <= 8 && words
                        ? showsAsStoredWord(from, s.length, s.inField)
                        : s.length == s.width && showsAsStored(from, s.length)) {
                    if (words)
                        copyWords(to, from, s.length);
                    else
                        copyShort(to, from, s.length);
                } else if (!digitsOf(from, s, to)) {
                    return false;
                }
                break;
            }
        }
        return true;
    }

    // STR of an integer field in its canonical form; false when the field holds no integer.
    static bool digitsOf(const char *from, const Step &s, char *to)
    {
        auto digits = expr_detail::canonicalInteger({from, s.length}, int(s.width));
        if (!digits && s.width > 0 && allBlank(from, s.length))
            digits = "0"; // a blank number is 0 (the reserved row of a shared append)
        if (!digits)
            return false;
        const size_t pad = size_t(s.width) - digits->size();
        std::memset(to, ' ', pad);
        copyShort(to + pad, digits->data(), digits->size());
        return true;
    }
};

Value Value::ofChar(std::string s)
{
    Value v;
    v.type = ExprType::Char;
    v.str = std::move(s);
    return v;
}

Value Value::ofNumber(double n)
{
    Value v;
    v.type = ExprType::Numeric;
    v.num = n;
    return v;
}

Value Value::ofDate(int32_t jdn)
{
    Value v;
    v.type = ExprType::Date;
    v.date = jdn;
    return v;
}

Value Value::ofLogical(bool b)
{
    Value v;
    v.type = ExprType::Logical;
    v.log = b;
    return v;
}

void setExactComparison(bool on)
{
    g_exact.store(on, std::memory_order_relaxed);
}
bool exactComparison()
{
    return g_exact.load(std::memory_order_relaxed);
}

Value Expr::eval(const RecordSource &rec) const
{
    return eval(rec, {exactComparison()});
}

Value Expr::eval(const RecordSource &rec, const EvalOptions &opt) const
{
    if (!node_)
        notCompiled();
    Scratch scratch;
    EvalCtx ctx{&rec, aliases_, &scratch.buf, opt.exact, &text_, codePage_};
    switch (node_->type) {
    case ExprType::Char:
        node_->str(ctx);
        return Value::ofChar(scratch.buf);
    case ExprType::Numeric:
        return Value::ofNumber(node_->num(ctx));
    case ExprType::Date:
        return Value::ofDate(node_->date(ctx));
    case ExprType::Logical:
        return Value::ofLogical(node_->log(ctx));
    default:
        notCompiled();
    }
}

bool Expr::evalBool(const RecordSource &rec) const
{
    return evalBool(rec, {exactComparison()});
}

bool Expr::evalBool(const RecordSource &rec, const EvalOptions &opt) const
{
    if (!node_)
        notCompiled();
    if (node_->type != ExprType::Logical)
        wrongType(text_, "логический");
    Scratch scratch;
    EvalCtx ctx{&rec, aliases_, &scratch.buf, opt.exact, &text_, codePage_};
    return node_->log(ctx);
}

void Expr::evalChar(const RecordSource &rec, std::string &out) const
{
    if (!node_)
        notCompiled();
    if (node_->type != ExprType::Char)
        wrongType(text_, "символьный");
    out.clear();
    EvalCtx ctx{&rec, aliases_, &out, exactComparison(), &text_, codePage_};
    node_->str(ctx);
}

void Expr::evalKey(const RecordSource &rec, std::string &out) const
{
    bool done = false;
    if (keyPlan_) {
        out.resize(keyPlan_->length + 8);
        done = keyPlan_->run(rec.record(), out.data());
        out.resize(keyPlan_->length);
    }
    if (!done)
        evalChar(rec, out);
    if (resultLength_ >= 0)
        out.resize(size_t(resultLength_), ' ');
}

bool Expr::keyFromBytes(std::string_view record, char *out) const
{
    return keyPlan_ && keyPlan_->length == size_t(resultLength_) && keyPlan_->run(record, out);
}

ExprType Expr::type() const
{
    return node_ ? node_->type : ExprType::Error;
}
int Expr::resultLength() const
{
    return resultLength_;
}
const std::string &Expr::text() const
{
    return text_;
}

int Expr::lengthOnBlankRecord(const RecordSource &layout) const
{
    switch (type()) {
    case ExprType::Numeric:
    case ExprType::Date:
        return 8;
    case ExprType::Logical:
        return 1;
    case ExprType::Char:
        break;
    default:
        return -1;
    }
    BlankRecord blank(layout);
    BlankAliases blankAliases(aliases_);
    Expr onBlank = *this;
    onBlank.aliases_ = &blankAliases;
    try {
        std::string out;
        onBlank.evalChar(blank, out);
        return int(out.size());
    } catch (const Error &) {
        return -1;
    }
}

Expr compileExpr(std::string_view text, const RecordSource &layout, const AliasResolver *aliases,
                 const CompileOptions &opt)
{
    std::string t(text);
    try {
        expr_detail::BuildCtx bc{t, layout.codePage(), opt.indexKey};
        Expr e;
        e.node_ = expr_detail::parseExpression(bc, layout, aliases);
        e.text_ = t;
        e.aliases_ = aliases;
        e.codePage_ = layout.codePage();
        e.resultLength_ = e.lengthOnBlankRecord(layout);
        if (opt.indexKey && (e.resultLength_ < 1 || e.resultLength_ > kMaxKeyLength))
            throw Error(ErrorCode::BadExpression, "key length");
        std::vector<KeyPiece> pieces;
        if (opt.indexKey && e.node_->type == ExprType::Char && e.node_->keyPieces(pieces))
            e.keyPlan_ = std::make_shared<KeyPlan>(pieces);
        return e;
    } catch (const Error &err) {
        if (opt.indexKey)
            throw Error(ErrorCode::BadExpression, "Invalid index expression [" + t + "]");
        throw;
    }
}

ExprType typeOfExpr(std::string_view text, const RecordSource &layout,
                    const AliasResolver *aliases) noexcept
{
    try {
        return compileExpr(text, layout, aliases).type();
    } catch (...) {
        return ExprType::Error;
    }
}

std::string quoteLiteral(std::string_view text)
{
    if (text.find('"') == std::string_view::npos)
        return "\"" + std::string(text) + "\"";
    if (text.find('\'') == std::string_view::npos)
        return "'" + std::string(text) + "'";
    if (text.find(']') == std::string_view::npos)
        return "[" + std::string(text) + "]";
    // Every delimiter occurs: the pieces between double quotes, joined with CHR(34).
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t q = text.find('"', start);
        std::string_view piece = text.substr(start, q == std::string_view::npos ? q : q - start);
        if (!piece.empty())
            out += (out.empty() ? "" : "+") + quoteLiteral(piece);
        if (q == std::string_view::npos)
            break;
        out += out.empty() ? "CHR(34)" : "+CHR(34)";
        start = q + 1;
    }
    return out;
}

} // namespace xbase
