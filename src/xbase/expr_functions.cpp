// The functions an expression may call. Names are matched without regard to case; any prefix
// of at least four letters that names one function only is accepted, as xBase allows.
#include "xbase/error.h"
#include "xbase/expr_node.h"
#include "xbase/expr_number.h"
#include "xbase/expr_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>

namespace xbase::expr_detail {
namespace {

using Args = std::vector<NodePtr>;
const ExprType C = ExprType::Char, N = ExprType::Numeric, D = ExprType::Date, L = ExprType::Logical;

// Longest text a function may build (SPACE, REPLICATE, PADL): a bad count must give an error,
// not exhaust memory.
constexpr double kMaxText = 16 * 1024 * 1024;

// ---- nodes made of a lambda -----------------------------------------------------------------

template <class F> struct NumFn : ExprNode
{
    // The node owns its arguments and passes them to the lambda at each evaluation, so a lambda
    // needs to capture only settings fixed at build time, such as a direction flag.
    Args a;
    F f;
    NumFn(int dec, Args args, F fn) : ExprNode(N, dec), a(std::move(args)), f(fn) {}
    double num(EvalCtx &c) const override { return f(c, a); }
};
template <class F> struct StrFn : ExprNode
{
    // The lambda returns nothing: it appends its result to c.buf. That buffer may already hold
    // text of an enclosing expression, so whatever lies before the lambda's own starting offset
    // must stay as it was.
    Args a;
    F f;
    StrFn(Args args, F fn) : ExprNode(C), a(std::move(args)), f(fn) {}
    void str(EvalCtx &c) const override { f(c, a); }
};
template <class F> struct DateFn : ExprNode
{
    Args a;
    F f;
    DateFn(Args args, F fn) : ExprNode(D), a(std::move(args)), f(fn) {}
    int32_t date(EvalCtx &c) const override { return f(c, a); }
};
template <class F> struct LogFn : ExprNode
{
    Args a;
    F f;
    LogFn(Args args, F fn) : ExprNode(L), a(std::move(args)), f(fn) {}
    bool log(EvalCtx &c) const override { return f(c, a); }
};

// `dec` becomes the node's declared decimals, which appendAsText uses when the number is turned
// into text; the value itself is not rounded to it.
template <class F> NodePtr numFn(int dec, Args a, F f)
{
    return std::make_unique<NumFn<F>>(dec, std::move(a), f);
}
template <class F> NodePtr strFn(Args a, F f)
{
    return std::make_unique<StrFn<F>>(std::move(a), f);
}
template <class F> NodePtr dateFn(Args a, F f)
{
    return std::make_unique<DateFn<F>>(std::move(a), f);
}
template <class F> NodePtr logFn(Args a, F f)
{
    return std::make_unique<LogFn<F>>(std::move(a), f);
}

// ---- helpers --------------------------------------------------------------------------------

// A number as an integer, cut toward zero; NaN gives 0 and huge values are held at
// +-10^15, so that no conversion overflows.
long long toInt(double v)
{
    // NaN has to be caught first: fmin and fmax ignore a NaN operand, so the clamp below would
    // turn it into 10^15 instead of 0.
    if (std::isnan(v))
        return 0;
    return (long long)std::trunc(std::fmax(std::fmin(v, 1e15), -1e15));
}

// A count argument as an integer, cut toward zero.
[[noreturn]] void tooLong(const EvalCtx &c)
{
    throw Error(ErrorCode::BadValue,
                "Слишком длинная строка в выражении «" + (c.text ? *c.text : std::string()) + "»");
}

// Gives a count from 0 up to just below kMaxText: -3 becomes 0, 16777215 passes and 16777216
// throws. Callers can therefore cast the result to size_t without a sign check.
long long count(EvalCtx &c, const NodePtr &n)
{
    long long v = toInt(n->num(c));
    if (double(v) >= kMaxText)
        tooLong(c);
    return v < 0 ? 0 : v;
}

// An argument of any type as text: numbers with their decimals and no padding, dates as
// DD.MM.YYYY, logicals as T or F.
void appendAsText(EvalCtx &c, const ExprNode &n)
{
    // Each branch appends at the end of c.buf. The default branch adds text exactly as its node
    // produces it, trailing blanks included.
    switch (n.type) {
    case ExprType::Numeric:
        exprnum::appendPlain(*c.buf, n.num(c), n.decimals);
        break;
    case ExprType::Date:
        jdn::appendDtoc(*c.buf, n.date(c));
        break;
    case ExprType::Logical:
        *c.buf += n.log(c) ? 'T' : 'F';
        break;
    default:
        n.str(c);
    }
}

// `at` is where the current value begins in the shared buffer. The scan stops there, so trimming
// an all-blank argument cannot eat blanks belonging to text that was built before it.
void rtrim(std::string &b, size_t at)
{
    size_t end = b.size();
    while (end > at && b[end - 1] == ' ')
        --end;
    b.resize(end);
}

// Removes blanks from the front of the value that begins at `at`; the rest of the value moves
// down, and bytes before `at` are untouched.
void ltrim(std::string &b, size_t at)
{
    size_t i = at;
    while (i < b.size() && b[i] == ' ')
        ++i;
    b.erase(at, i - at);
}

// Position (1-based) of the k-th occurrence of the needle, from the left or from the right.
double findNth(std::string_view needle, std::string_view hay, long long k, bool fromRight)
{
    // A needle longer than the text is refused here, which also keeps the unsigned subtraction for
    // the search from the right from wrapping.
    if (needle.empty() || k < 1 || needle.size() > hay.size())
        return 0;
    if (!fromRight) {
        size_t at = 0;
        // The search resumes one byte after the last match, not after its end, so overlapping
        // matches count: the second "aa" in "aaaa" is at position 2.
        for (;; ++at) {
            at = hay.find(needle, at);
            if (at == std::string_view::npos)
                return 0;
            if (--k == 0)
                return double(at + 1);
        }
    }
    // Starts at the last place where the needle still fits. Only the counting runs from the right;
    // the position returned is counted from the left, so the first match of "ab" in "abcab" gives
    // 4 and the second gives 1.
    size_t at = hay.size() - needle.size();
    for (;; --at) {
        at = hay.rfind(needle, at);
        if (at == std::string_view::npos)
            return 0;
        if (--k == 0)
            return double(at + 1);
        // Without this stop, the decrement of an unsigned 0 would wrap to the largest value and
        // the search would begin again from the right end.
        if (at == 0)
            return 0;
    }
}

NodePtr atFn(Args a, bool fromRight)
{
    return numFn(0, std::move(a), [fromRight](EvalCtx &c, const Args &a) {
        std::string &b = *c.buf;
        long long k = a.size() > 2 ? toInt(a[2]->num(c)) : 1;
        // The shared buffer serves as scratch space: the needle occupies [s, t) and the searched
        // text runs from t to the end. The views are made only after both appends, because an
        // append may move the storage.
        size_t s = appendStr(c, *a[0]);
        size_t t = appendStr(c, *a[1]);
        double r = findNth(std::string_view(b.data() + s, t - s),
                           std::string_view(b.data() + t, b.size() - t), k, fromRight);
        // A function that returns a number must leave the buffer as it found it, or its scratch
        // text would end up in the enclosing text result.
        b.resize(s);
        return r;
    });
}

// UPPER / LOWER: each byte through the code page's table.
class CaseFn : public ExprNode
{
public:
    CaseFn(Args a, CodePage cp, bool up) : ExprNode(C), a_(std::move(a))
    {
        // The table is filled once, when the node is built, so evaluation needs one lookup per
        // byte and no code page decisions.
        for (int i = 0; i < 256; ++i)
            map_[size_t(i)] =
                up ? upperByte((unsigned char)i, cp) : lowerByte((unsigned char)i, cp);
    }
    void str(EvalCtx &c) const override
    {
        std::string &b = *c.buf;
        size_t at = appendStr(c, *a_[0]);
        // The text is mapped in place, source and target being the same bytes. The length does not
        // change, so no resize is needed.
        mapBytes(b.data() + at, b.size() - at, map_, b.data() + at);
    }
    // Offers the key as pieces, for the case where the argument can describe itself that way.
    // Plain copies become mapped copies; any other kind of piece makes the whole request fail. The
    // pieces are gathered in a local vector first, so `out` is unchanged on failure.
    bool keyPieces(std::vector<KeyPiece> &out) const override
    {
        std::vector<KeyPiece> text;
        if (!a_[0]->keyPieces(text))
            return false;
        for (KeyPiece &piece : text) {
            if (piece.kind != KeyPiece::Kind::Copy)
                return false;
            piece.kind = KeyPiece::Kind::Map;
            // The piece points at the table inside this node, so it must not be used after the
            // node is destroyed.
            piece.map = &map_;
        }
        out.insert(out.end(), text.begin(), text.end());
        return true;
    }

private:
    Args a_;
    std::array<unsigned char, 256> map_;
};

NodePtr caseFn(Args a, CodePage cp, bool up)
{
    return std::make_unique<CaseFn>(std::move(a), cp, up);
}

// PADL / PADR / PADC: `side` is 'L', 'R' or 'C'.
NodePtr padFn(Args a, char side)
{
    return strFn(std::move(a), [side](EvalCtx &c, const Args &a) {
        std::string &b = *c.buf;
        long long n = count(c, a[1]);
        char fill = ' ';
        // Only the first byte of the third argument is used, and an empty one leaves the blank.
        // The argument's text is removed again before the value is appended, so it never becomes
        // part of the result.
        if (a.size() > 2) {
            size_t f = appendStr(c, *a[2]);
            if (b.size() > f)
                fill = b[f];
            b.resize(f);
        }
        size_t at = b.size();
        appendAsText(c, *a[0]);
        size_t len = b.size() - at;
        // A value that is too long loses its right end whatever the side: PADL("12345", 3) gives
        // "123".
        if (len >= size_t(n)) {
            b.resize(at + size_t(n));
            return;
        }
        size_t pad = size_t(n) - len;
        // For 'C' an odd remainder goes to the right: "ab" padded to 5 has pad = 3, so one fill
        // byte goes before it and two after.
        size_t left = side == 'L' ? pad : side == 'C' ? pad / 2 : 0;
        b.insert(at, left, fill);
        b.append(pad - left, fill);
    });
}

NodePtr substrFn(Args a)
{
    return strFn(std::move(a), [](EvalCtx &c, const Args &a) {
        std::string &b = *c.buf;
        long long start = toInt(a[1]->num(c));
        long long n = a.size() > 2 ? toInt(a[2]->num(c)) : -1;
        // Whether the length was omitted is kept apart from its value, because an explicit
        // negative length must give empty text, not the whole rest.
        bool all = a.size() <= 2;
        size_t at = appendStr(c, *a[0]);
        // With "ABCDEF", a start of -2 and a length of 5, len is 6, from is 4 and take is min(5,
        // 2) = 2, giving "EF". A start of 10 is held at 7, so from is 6 and nothing is left to
        // take.
        long long len = (long long)(b.size() - at);
        // 0 counts as 1; a negative start counts from the right end.
        long long from = start > 0   ? std::min(start, len + 1) - 1
                         : start < 0 ? std::max(0LL, len + start)
                                     : 0;
        long long take = all ? len - from : std::max(0LL, std::min(n, len - from));
        // The front is erased first, so the kept part begins at `at` and the resize can cut what
        // follows it.
        b.erase(at, size_t(from));
        b.resize(at + size_t(take));
    });
}

NodePtr leftRightFn(Args a, bool left)
{
    return strFn(std::move(a), [left](EvalCtx &c, const Args &a) {
        std::string &b = *c.buf;
        long long n = toInt(a[1]->num(c));
        size_t at = appendStr(c, *a[0]);
        size_t len = b.size() - at;
        // The test for n <= 0 comes before the cast, because a negative number cast to size_t
        // would become huge and keep the whole text.
        size_t keep = n <= 0 ? 0 : size_t(n) >= len ? len : size_t(n);
        if (left)
            b.resize(at + keep);
        else
            b.erase(at, len - keep);
    });
}

} // namespace

void mapBytes(const char *from, size_t n, const std::array<unsigned char, 256> &map, char *to)
{
    // Stored text mostly ends in blanks, which the case tables leave as they are: whole words
    // of them at the end are copied.
    if (map[' '] == ' ') {
        constexpr uint64_t kBlanks = 0x2020202020202020ull;
        // Walks back from the end in words of 8 bytes, lowering n for each word of blanks, so that
        // the loops below see only what remains. With "IVANOV" and 14 blanks, n goes from 20 to
        // 12, and the next word, which starts with "OV", stops the walk.
        for (uint64_t w; n >= 8; n -= 8) {
            // memcpy is used because the address need not be aligned for a 64-bit read. Going
            // through w also keeps the copy valid when `from` and `to` are the same buffer, as in
            // CaseFn.
            std::memcpy(&w, from + n - 8, 8);
            if (w != kBlanks)
                break;
            std::memcpy(to + n - 8, &w, 8);
        }
    }
    size_t i = 0;
    // Four bytes are looked up before any of them is stored; the loop after this one handles the
    // last one to three.
    for (; i + 4 <= n; i += 4) {
        const auto *f = reinterpret_cast<const unsigned char *>(from + i);
        const char a = char(map[f[0]]), b = char(map[f[1]]), c = char(map[f[2]]),
                   d = char(map[f[3]]);
        to[i] = a;
        to[i + 1] = b;
        to[i + 2] = c;
        to[i + 3] = d;
    }
    for (; i < n; ++i)
        to[i] = char(map[static_cast<unsigned char>(from[i])]);
}

// Returns the trimmed digits when they already read as a plain integer that fits the width, else
// nullopt so that the caller formats the number itself. The view points into `stored` and lives no
// longer than those bytes.
std::optional<std::string_view> canonicalInteger(std::string_view stored, int width)
{
    const char *p = stored.data(), *e = p + stored.size();
    while (p < e && *p == ' ')
        ++p;
    while (e > p && e[-1] == ' ')
        --e;
    const char *digits = p < e && *p == '-' ? p + 1 : p;
    // An all-blank field and a lone minus both end up with no digits. The width counts the minus
    // sign, so "-123" needs a width of 4.
    if (digits == e || e - p > width)
        return std::nullopt;
    if (*digits == '0' && (e - digits > 1 || digits != p)) // a leading zero, or "-0"
        return std::nullopt;
    // Subtracting as unsigned makes characters below '0' wrap to large values, so one comparison
    // rejects everything that is not a digit, including '.' and '+'.
    for (const char *q = digits; q < e; ++q)
        if (unsigned(*q - '0') > 9)
            return std::nullopt;
    return std::string_view(p, size_t(e - p));
}

namespace {

// STR(N field, w) with the field's digits already canonical: copies them, no number formatting.
class StrOfIntField : public ExprNode
{
public:
    StrOfIntField(Args a, int width) : ExprNode(C), a_(std::move(a)), width_(width) {}
    void str(EvalCtx &c) const override
    {
        // Copying is possible only because the canonical form has no leading zeros or stray signs.
        // "42" at width 5 becomes three blanks and "42"; "007" or a blank field takes the
        // formatting path.
        if (auto d = canonicalInteger(a_[0]->rawBytes(c), width_)) {
            c.buf->append(size_t(width_) - d->size(), ' ');
            c.buf->append(*d);
        } else {
            exprnum::appendStr(*c.buf, a_[0]->num(c), width_, 0);
        }
    }
    // Succeeds only if the argument can give its place in the record; the offset and length
    // describe the source bytes, while `width` is the size of the text to be produced.
    bool keyPieces(std::vector<KeyPiece> &out) const override
    {
        KeyPiece piece{KeyPiece::Kind::Integer};
        if (!a_[0]->fieldPlace(piece.offset, piece.length))
            return false;
        piece.width = width_;
        out.push_back(piece);
        return true;
    }

private:
    Args a_;
    int width_;
};

NodePtr strOfIntField(Args a, int width)
{
    return std::make_unique<StrOfIntField>(std::move(a), width);
}

NodePtr strFnGeneral(Args a, bool zero)
{
    return strFn(std::move(a), [zero](EvalCtx &c, const Args &a) {
        double v = a[0]->num(c);
        // Length and decimals are clamped as doubles before the cast, since converting an
        // out-of-range double to int is undefined. Omitted arguments mean a length of 10 and no
        // decimals.
        int len = a.size() > 1 ? int(std::fmax(std::fmin(std::trunc(a[1]->num(c)), 1e4), -1)) : 10;
        int dec = a.size() > 2 ? int(std::fmax(std::fmin(std::trunc(a[2]->num(c)), 1e4), 0)) : 0;
        if (zero)
            exprnum::appendStrZero(*c.buf, v, len, dec);
        else
            exprnum::appendStr(*c.buf, v, len, dec);
    });
}

bool isConstNumber(const NodePtr &n, double want)
{
    // A null pointer means that the node is not a numeric constant, so the answer is false and the
    // caller stays on the general path.
    const double *v = n->constantNumber();
    return v && *v == want;
}

NodePtr strBuilder(Args a)
{
    const NodePtr &v = a[0];
    // The quick path needs an N or F field without decimals, an explicit width and, if a third
    // argument is given, a constant 0. STR with one argument takes the general path.
    if ((v->fieldType == 'N' || v->fieldType == 'F') && v->decimals == 0 && a.size() >= 2 &&
        (a.size() == 2 || isConstNumber(a[2], 0))) {
        // Comparing with each whole width in turn lets through only constants from 1 to kMaxWidth;
        // 5.5 or 0 matches none. The arguments are moved only on a match, so they are still intact
        // for the general path below.
        for (int w = 1; w <= exprnum::kMaxWidth; ++w)
            if (isConstNumber(a[1], w))
                return strOfIntField(std::move(a), w);
    }
    return strFnGeneral(std::move(a), false);
}

NodePtr dtosFn(Args a)
{
    if (a[0]->fieldType == 'D') {
        // The stored bytes already are YYYYMMDD when they hold a date.
        return strFn(std::move(a), [](EvalCtx &c, const Args &a) {
            std::string_view d = a[0]->rawBytes(c);
            // The bytes are parsed only to learn whether they are a date; anything else gives 8
            // blanks, as appendDtos does for the empty date.
            if (jdn::fromDtos(d) != 0)
                c.buf->append(d);
            else
                c.buf->append(8, ' ');
        });
    }
    return strFn(std::move(a),
                 [](EvalCtx &c, const Args &a) { jdn::appendDtos(*c.buf, a[0]->date(c)); });
}

NodePtr emptyFn(Args a)
{
    return logFn(std::move(a), [](EvalCtx &c, const Args &a) {
        const ExprNode &x = *a[0];
        switch (x.type) {
        case ExprType::Numeric:
            return x.num(c) == 0;
        case ExprType::Date:
            return x.date(c) == 0;
        case ExprType::Logical:
            return !x.log(c);
        default: {
            std::string &b = *c.buf;
            size_t at = appendStr(c, x);
            // Text of length zero also counts as blank, because the search then begins at the end
            // of the buffer and finds nothing.
            bool blank = b.find_first_not_of(' ', at) == std::string::npos;
            b.resize(at);
            return blank;
        }
        }
    });
}

// IIF(cond, a, b): only the chosen branch is evaluated.
struct Iif : ExprNode
{
    NodePtr cond, a, b;
    // The type comes from the first branch, so both branches must have been checked to be of one
    // type before this is called. The base class is initialised before the members, which is why x
    // and y can still be read here although they are moved afterwards.
    Iif(NodePtr c, NodePtr x, NodePtr y)
        : ExprNode(x->type, std::max(x->decimals, y->decimals)), cond(std::move(c)),
          a(std::move(x)), b(std::move(y))
    {
    }
    const ExprNode &pick(EvalCtx &c) const { return cond->log(c) ? *a : *b; }
    double num(EvalCtx &c) const override { return pick(c).num(c); }
    int32_t date(EvalCtx &c) const override { return pick(c).date(c); }
    bool log(EvalCtx &c) const override { return pick(c).log(c); }
    void str(EvalCtx &c) const override { pick(c).str(c); }
};

// MIN / MAX over two or more values of one type.
struct MinMax : ExprNode
{
    Args a;
    bool max;
    // args[0] is read for the base class before the vector is moved into the member. The loop then
    // uses the member, and the result declares the most decimals found among the arguments.
    MinMax(Args args, bool isMax) : ExprNode(args[0]->type), a(std::move(args)), max(isMax)
    {
        for (const NodePtr &n : a)
            decimals = std::max(decimals, n->decimals);
    }
    // The comparison is strict, so among equal values the earliest argument is kept.
    bool better(int cmp) const { return max ? cmp > 0 : cmp < 0; }
    double num(EvalCtx &c) const override
    {
        double r = a[0]->num(c);
        for (size_t i = 1; i < a.size(); ++i) {
            double v = a[i]->num(c);
            r = better(exprnum::compare(v, r)) ? v : r;
        }
        return r;
    }
    int32_t date(EvalCtx &c) const override
    {
        int32_t r = a[0]->date(c);
        for (size_t i = 1; i < a.size(); ++i) {
            int32_t v = a[i]->date(c);
            // The empty date is 0 and so sorts before real dates: MIN returns it if it is among
            // the arguments, and MAX only if no real date is.
            r = better(v < r ? -1 : v > r) ? v : r;
        }
        return r;
    }
    void str(EvalCtx &c) const override
    {
        std::string &b = *c.buf;
        size_t at = appendStr(c, *a[0]);
        for (size_t i = 1; i < a.size(); ++i) {
            // The best text so far lies in [at, mid) and the candidate from mid to the end. If the
            // candidate wins, erasing the old text slides it down to `at`; otherwise it is cut
            // off. For MAX("B", "C") the buffer holds "BC" and ends as "C".
            size_t mid = appendStr(c, *a[i]);
            int cmp = compareChar(std::string_view(b.data() + mid, b.size() - mid),
                                  std::string_view(b.data() + at, mid - at), true);
            if (better(cmp))
                b.erase(at, mid - at);
            else
                b.resize(mid);
        }
    }
};

// Values compared with the rules of `=` (EXACT applies to text).
int cmp(EvalCtx &c, const ExprNode &x, const ExprNode &y)
{
    return compareValues(c, x, y);
}

NodePtr betweenFn(Args a)
{
    // Both bounds are inclusive. The first argument is evaluated again for the second comparison,
    // which is skipped when the lower bound already fails.
    return logFn(std::move(a), [](EvalCtx &c, const Args &a) {
        return cmp(c, *a[0], *a[1]) >= 0 && cmp(c, *a[0], *a[2]) <= 0;
    });
}

NodePtr inlistFn(Args a)
{
    return logFn(std::move(a), [](EvalCtx &c, const Args &a) {
        // Stops at the first equal value, so later arguments are not evaluated.
        for (size_t i = 1; i < a.size(); ++i)
            if (cmp(c, *a[0], *a[i]) == 0)
                return true;
        return false;
    });
}

NodePtr transformFn(const BuildCtx &bc, Args a)
{
    if (a.size() > 1) {
        // A constant picture is checked while the expression is being built, so a bad one is
        // reported as a syntax error before any record is read. A picture computed per record
        // skips this check.
        if (const std::string *pic = a[1]->constantText()) {
            std::string why = checkPicture(*pic, a[0]->type);
            if (!why.empty())
                throwSyntax(bc, 0, why);
        }
    }
    return strFn(std::move(a), [](EvalCtx &c, const Args &a) {
        std::string pic;
        if (a.size() > 1) {
            // The picture is copied out and removed from the buffer before the value is formatted,
            // because the result is appended at that same place. Without a second argument the
            // picture is empty.
            size_t at = appendStr(c, *a[1]);
            pic.assign(*c.buf, at);
            c.buf->resize(at);
        }
        appendTransform(c, *a[0], pic);
    });
}

// ---- the table ------------------------------------------------------------------------------

// Expected argument types: one letter per argument, 'C' 'N' 'D' 'L', '*' any type, '=' the
// type of the first argument; the last letter repeats for any further arguments.
struct Function
{
    // Names must be in upper case, as findFunction compares them with an upper-case name. `build`
    // receives arguments whose number and types have been checked, so builders index them freely.
    // Being a plain function pointer, it can hold only lambdas without captures, and makeCall can
    // compare it with nowDate and nowTime.
    const char *name;
    int minArgs, maxArgs;
    const char *argTypes;
    NodePtr (*build)(const BuildCtx &, Args);
};

NodePtr nowDate(const BuildCtx &, Args a)
{
    return dateFn(std::move(a), [](EvalCtx &, const Args &) {
        // The clock is read at each evaluation, not when the expression is built, so the result
        // may change between two records.
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
        return jdn::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    });
}

NodePtr nowTime(const BuildCtx &, Args a)
{
    return strFn(std::move(a), [](EvalCtx &c, const Args &) {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char s[16];
        std::snprintf(s, sizeof s, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        c.buf->append(s, 8);
    });
}

template <class F> NodePtr num1(Args a, int dec, F f)
{
    // Adapts a function of one double to the lambda form of numFn. The first argument is evaluated
    // here, so `f` sees only its value.
    return numFn(dec, std::move(a), [f](EvalCtx &c, const Args &a) { return f(a[0]->num(c)); });
}

int32_t ymdPart(int32_t d, int part)
{
    // The empty date gives 0 for the year, month and day alike; toYmd must be called only with a
    // number above 0.
    if (d <= 0)
        return 0;
    int y, m, dd;
    jdn::toYmd(d, y, m, dd);
    return part == 0 ? y : part == 1 ? m : dd;
}

// The order of entries does not affect the lookup, which tries all exact names before any prefix.
// A new name that shares four or more leading letters with another makes the shared abbreviations
// ambiguous, and expressions using them are then refused.
const Function kFunctions[] = {
    {"ABS", 1, 1, "N",
     [](const BuildCtx &, Args a) {
         // Taken before the arguments are moved away; reading a[0] after the move would find an
         // empty vector.
         int dec = a[0]->decimals;
         return num1(std::move(a), dec, [](double v) { return std::fabs(v); });
     }},
    {"ALLTRIM", 1, 1, "C",
     [](const BuildCtx &, Args a) {
         return strFn(std::move(a), [](EvalCtx &c, const Args &a) {
             size_t at = appendStr(c, *a[0]);
             rtrim(*c.buf, at);
             ltrim(*c.buf, at);
         });
     }},
    {"ASC", 1, 1, "C",
     [](const BuildCtx &, Args a) {
         return numFn(0, std::move(a), [](EvalCtx &c, const Args &a) {
             size_t at = appendStr(c, *a[0]);
             // The cast to unsigned char makes bytes above 127 give 128 to 255 instead of negative
             // numbers. Empty text gives 0.
             double r = c.buf->size() > at ? double(static_cast<unsigned char>((*c.buf)[at])) : 0.0;
             c.buf->resize(at);
             return r;
         });
     }},
    {"AT", 2, 3, "CCN", [](const BuildCtx &, Args a) { return atFn(std::move(a), false); }},
    {"BETWEEN", 3, 3, "*==", [](const BuildCtx &, Args a) { return betweenFn(std::move(a)); }},
    {"CEILING", 1, 1, "N",
     [](const BuildCtx &, Args a) {
         return num1(std::move(a), 0, [](double v) { return std::ceil(v); });
     }},
    {"CHR", 1, 1, "N",
     [](const BuildCtx &, Args a) {
         return strFn(std::move(a), [](EvalCtx &c, const Args &a) {
             // The remainder keeps the sign of the number in C++, so 256 is added and the
             // remainder taken again: 321 gives 65, and -1 gives 255.
             long long v = toInt(a[0]->num(c)) % 256;
             *c.buf += char((v + 256) % 256);
         });
     }},
    {"CTOD", 1, 1, "C",
     [](const BuildCtx &, Args a) {
         return dateFn(std::move(a), [](EvalCtx &c, const Args &a) {
             size_t at = appendStr(c, *a[0]);
             // The view covers only this argument's text and is used up before the resize removes
             // that text.
             int32_t d = jdn::fromDtoc(std::string_view(*c.buf).substr(at));
             c.buf->resize(at);
             return d;
         });
     }},
    {"DATE", 0, 0, "", nowDate},
    {"DAY", 1, 1, "D",
     [](const BuildCtx &, Args a) {
         return numFn(0, std::move(a),
                      [](EvalCtx &c, const Args &a) { return double(ymdPart(a[0]->date(c), 2)); });
     }},
    {"DELETED", 0, 0, "",
     [](const BuildCtx &, Args a) {
         return logFn(std::move(a), [](EvalCtx &c, const Args &) { return c.rec->deleted(); });
     }},
    {"DTOC", 1, 2, "DN",
     [](const BuildCtx &, Args a) {
         return strFn(std::move(a), [](EvalCtx &c, const Args &a) {
             int32_t d = a[0]->date(c);
             // Only the value 1 selects YYYYMMDD; any other second argument gives the same
             // DD.MM.YYYY as none.
             if (a.size() > 1 && a[1]->num(c) == 1)
                 jdn::appendDtos(*c.buf, d);
             else
                 jdn::appendDtoc(*c.buf, d);
         });
     }},
    {"DTOS", 1, 1, "D", [](const BuildCtx &, Args a) { return dtosFn(std::move(a)); }},
    {"EMPTY", 1, 1, "*", [](const BuildCtx &, Args a) { return emptyFn(std::move(a)); }},
    {"FLOOR", 1, 1, "N",
     [](const BuildCtx &, Args a) {
         return num1(std::move(a), 0, [](double v) { return std::floor(v); });
     }},
    {"IIF", 3, 3, "L*",
     [](const BuildCtx &bc, Args a) -> NodePtr {
         // The argument letters "L*" allow any type for both branches, so their equality has to be
         // checked here, before Iif takes its type from the first one.
         if (a[1]->type != a[2]->type)
             throwTypeMismatch(bc.text, "IIF");
         return std::make_unique<Iif>(std::move(a[0]), std::move(a[1]), std::move(a[2]));
     }},
    {"INLIST", 2, 255, "*=", [](const BuildCtx &, Args a) { return inlistFn(std::move(a)); }},
    {"INT", 1, 1, "N",
     [](const BuildCtx &, Args a) {
         return num1(std::move(a), 0, [](double v) { return std::trunc(v); });
     }},
    {"LEFT", 2, 2, "CN", [](const BuildCtx &, Args a) { return leftRightFn(std::move(a), true); }},
    {"LEN", 1, 1, "C",
     [](const BuildCtx &, Args a) {
         return numFn(0, std::move(a), [](EvalCtx &c, const Args &a) {
             size_t at = appendStr(c, *a[0]);
             // The length is in bytes and includes trailing blanks.
             double n = double(c.buf->size() - at);
             c.buf->resize(at);
             return n;
         });
     }},
    {"LOWER", 1, 1, "C",
     [](const BuildCtx &bc, Args a) { return caseFn(std::move(a), bc.cp, false); }},
    {"LTRIM", 1, 1, "C",
     [](const BuildCtx &, Args a) {
         // ltrim takes the buffer by reference, so it sees the appended text whichever argument of
         // the call is evaluated first.
         return strFn(std::move(a),
                      [](EvalCtx &c, const Args &a) { ltrim(*c.buf, appendStr(c, *a[0])); });
     }},
    {"MAX", 2, 255, "*=",
     [](const BuildCtx &bc, Args a) -> NodePtr {
         // MinMax has no logical evaluation, so logicals are refused while building. The letters
         // "*=" already force the remaining arguments to the type of the first, so testing that
         // one is enough.
         if (a[0]->type == L)
             throwTypeMismatch(bc.text, "MAX");
         return std::make_unique<MinMax>(std::move(a), true);
     }},
    {"MIN", 2, 255, "*=",
     [](const BuildCtx &bc, Args a) -> NodePtr {
         if (a[0]->type == L)
             throwTypeMismatch(bc.text, "MIN");
         return std::make_unique<MinMax>(std::move(a), false);
     }},
    {"MOD", 2, 2, "NN",
     [](const BuildCtx &bc, Args a) {
         return makeBinary(bc, BinOp::Mod, std::move(a[0]), std::move(a[1]), "MOD");
     }},
    {"MONTH", 1, 1, "D",
     [](const BuildCtx &, Args a) {
         return numFn(0, std::move(a),
                      [](EvalCtx &c, const Args &a) { return double(ymdPart(a[0]->date(c), 1)); });
     }},
    {"PADC", 2, 3, "*NC", [](const BuildCtx &, Args a) { return padFn(std::move(a), 'C'); }},
    {"PADL", 2, 3, "*NC", [](const BuildCtx &, Args a) { return padFn(std::move(a), 'L'); }},
    {"PADR", 2, 3, "*NC", [](const BuildCtx &, Args a) { return padFn(std::move(a), 'R'); }},
    {"RAT", 2, 3, "CCN", [](const BuildCtx &, Args a) { return atFn(std::move(a), true); }},
    {"RECNO", 0, 0, "",
     [](const BuildCtx &, Args a) {
         return numFn(0, std::move(a),
                      [](EvalCtx &c, const Args &) { return double(c.rec->recno()); });
     }},
    {"REPLICATE", 2, 2, "CN",
     [](const BuildCtx &, Args a) {
         return strFn(std::move(a), [](EvalCtx &c, const Args &a) {
             std::string &b = *c.buf;
             long long n = count(c, a[1]);
             size_t at = appendStr(c, *a[0]);
             size_t len = b.size() - at;
             // The product is formed in double so that it cannot wrap. A 10-byte text repeated
             // 2000000 times would make 20000000 bytes, above the limit of 16777216, and throws
             // before anything is reserved.
             if (double(len) * double(n) >= kMaxText)
                 tooLong(c);
             // One copy of the text is already in the buffer at this point, so a count of 0 has to
             // take it out again.
             if (n == 0) {
                 b.resize(at);
                 return;
             }
             // Room for the whole result is reserved first, so the loop does not regrow the
             // buffer. It starts at 1 because the first copy is in place.
             b.reserve(at + len * size_t(n));
             for (long long i = 1; i < n; ++i)
                 b.append(b.data() + at, len);
         });
     }},
    {"RIGHT", 2, 2, "CN",
     [](const BuildCtx &, Args a) { return leftRightFn(std::move(a), false); }},
    {"ROUND", 2, 2, "NN",
     [](const BuildCtx &, Args a) {
         return numFn(0, std::move(a), [](EvalCtx &c, const Args &a) {
             // The number of digits is cut toward zero and held between -20 and 20 while still a
             // double, so the cast to int cannot overflow.
             double d = std::trunc(a[1]->num(c));
             return exprnum::round(a[0]->num(c), int(std::fmax(std::fmin(d, 20), -20)));
         });
     }},
    {"RTRIM", 1, 1, "C",
     [](const BuildCtx &, Args a) {
         return strFn(std::move(a),
                      [](EvalCtx &c, const Args &a) { rtrim(*c.buf, appendStr(c, *a[0])); });
     }},
    {"SPACE", 1, 1, "N",
     [](const BuildCtx &, Args a) {
         return strFn(std::move(a), [](EvalCtx &c, const Args &a) {
             c.buf->append(size_t(count(c, a[0])), ' ');
         });
     }},
    {"STR", 1, 3, "NNN", [](const BuildCtx &, Args a) { return strBuilder(std::move(a)); }},
    {"STRZERO", 1, 3, "NNN",
     [](const BuildCtx &, Args a) { return strFnGeneral(std::move(a), true); }},
    {"SUBSTR", 2, 3, "CNN", [](const BuildCtx &, Args a) { return substrFn(std::move(a)); }},
    {"TIME", 0, 0, "", nowTime},
    {"TRANSFORM", 1, 2, "*C",
     [](const BuildCtx &bc, Args a) { return transformFn(bc, std::move(a)); }},
    {"TRIM", 1, 1, "C",
     [](const BuildCtx &, Args a) {
         return strFn(std::move(a),
                      [](EvalCtx &c, const Args &a) { rtrim(*c.buf, appendStr(c, *a[0])); });
     }},
    {"UPPER", 1, 1, "C",
     [](const BuildCtx &bc, Args a) { return caseFn(std::move(a), bc.cp, true); }},
    {"VAL", 1, 1, "C",
     [](const BuildCtx &, Args a) {
         // VAL cannot know the decimals in advance, so it declares 2. This matters when the result
         // is turned into text, as in PADL; the parsed value is returned unrounded.
         return numFn(2, std::move(a), [](EvalCtx &c, const Args &a) {
             size_t at = appendStr(c, *a[0]);
             double v = exprnum::parse(std::string_view(*c.buf).substr(at));
             c.buf->resize(at);
             return v;
         });
     }},
    {"YEAR", 1, 1, "D",
     [](const BuildCtx &, Args a) {
         return numFn(0, std::move(a),
                      [](EvalCtx &c, const Args &a) { return double(ymdPart(a[0]->date(c), 0)); });
     }},
};

const Function *findFunction(const std::string &upperName)
{
    // Exact names are tried first, so STR is found although STRZERO begins with it too, and names
    // shorter than four letters work at all.
    for (const Function &f : kFunctions)
        if (upperName == f.name)
            return &f;
    if (upperName.size() < 4)
        return nullptr;
    const Function *found = nullptr;
    // The whole table is scanned even after a hit, because a second match has to turn the result
    // into null. "STRZ" finds STRZERO, while "SUB" was already refused for its length.
    for (const Function &f : kFunctions) {
        if (std::string_view(f.name).starts_with(upperName)) {
            if (found)
                return nullptr; // ambiguous
            found = &f;
        }
    }
    return found;
}

char typeLetter(ExprType t)
{
    switch (t) {
    case ExprType::Char:
        return 'C';
    case ExprType::Numeric:
        return 'N';
    case ExprType::Date:
        return 'D';
    case ExprType::Logical:
        return 'L';
    default:
        return '?';
    }
}

void checkArgs(const BuildCtx &bc, const Function &f, const Args &args)
{
    // For functions without arguments the letters are empty and ntypes - 1 would wrap, but the
    // loop body does not run then. This relies on makeCall having checked the argument count
    // first.
    size_t ntypes = std::string_view(f.argTypes).size();
    for (size_t i = 0; i < args.size(); ++i) {
        // Past the end of the letters the last one is reused: for INLIST with "*=", the first
        // argument may be of any type and all later ones must match it.
        char want = f.argTypes[std::min(i, ntypes - 1)];
        char got = typeLetter(args[i]->type);
        if (want == '=')
            want = typeLetter(args[0]->type);
        if (want != '*' && want != got)
            throwTypeMismatch(bc.text, std::string(f.name) + ": аргумент " + std::to_string(i + 1) +
                                           " типа " + got);
    }
}

} // namespace

NodePtr makeCall(const BuildCtx &bc, size_t pos, const std::string &name, Args args)
{
    // Only the letters a to z are raised, whatever the locale; other bytes stay as written. The
    // original spelling is kept for the message about an unknown function.
    std::string upperName = name;
    for (char &ch : upperName)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    const Function *f = findFunction(upperName);
    if (!f)
        throwSyntax(bc, pos, "неизвестная функция " + name);
    // This check must precede checkArgs and the builders, which read arguments by index without
    // testing that they exist.
    if (int(args.size()) < f->minArgs || int(args.size()) > f->maxArgs)
        throwSyntax(bc, pos, "неверное число аргументов функции " + std::string(f->name));
    // An index key has to come out the same each time it is computed for an unchanged record, and
    // the date and time functions would break that.
    if (bc.indexKey && (f->build == nowDate || f->build == nowTime))
        throwSyntax(bc, pos, "функция " + std::string(f->name) + " в ключе индекса");
    checkArgs(bc, *f, args);
    return f->build(bc, std::move(args));
}

} // namespace xbase::expr_detail
