// Lexer and recursive-descent parser. Operators, loosest first: OR, AND, NOT, relational
// (= == <> # != < > <= >= $), + -, * / %, unary - +, ** ^. The logical operators are written
// with dots (.AND.) or without (and), in any case; a word operator may follow a closing quote
// directly ("SR"and ...).
#include "xbase/expr_parser.h"

#include "xbase/error.h"
#include "xbase/expr_number.h"

#include <algorithm>

namespace xbase::expr_detail {

// `pos` is a byte offset into the text and may lie at or past its end, as it does for the End
// token. The message is built from the whole expression, so callers pass just the reason.
void throwSyntax(const BuildCtx &b, size_t pos, const std::string &what)
{
    // The position counts characters, not UTF-8 bytes.
    size_t chars = 0;
    // Continuation bytes (10xxxxxx) are skipped, so in "Я+?" the byte offset 3 of "?" counts two
    // characters and is shown as position 3.
    for (size_t i = 0; i < pos && i < b.text.size(); ++i)
        chars += (static_cast<unsigned char>(b.text[i]) & 0xC0) != 0x80;
    throw Error(ErrorCode::BadExpression, "Ошибка в выражении «" + b.text + "»: " + what +
                                              " (позиция " + std::to_string(chars + 1) + ")");
}

namespace {

// Different spellings meet in one kind, so the grammar sees a single form: Ne is "<>", "#" or
// "!=", Pow is "**" or "^", Not is "!", NOT or .NOT., and .Y. and .N. become True and False.
enum class Tok
{
    End,
    Number,
    String,
    Date,
    True,
    False,
    Ident,
    LParen,
    RParen,
    Comma,
    Arrow,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Pow,
    Eq,
    EqEq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Dollar,
    Not,
    And,
    Or,
};

// A fresh Token is the End token, which is why next() can return at the end of the text without
// setting a kind.
struct Token
{
    Tok kind = Tok::End;
    // Byte offset of the token's first character, the form throwSyntax expects.
    size_t pos = 0;
    std::string text; // identifier as written, or a string literal's UTF-8 content
    double number = 0;
    // Digits written after the point, kept apart from the value: 12.50 gives number 12.5 and
    // decimals 2.
    int decimals = 0;
    // 0 stands for the empty date, written with a blank body such as {  .  .  }.
    int32_t date = 0;
    bool aliasDot = false; // identifier written as ALIAS.FIELD
};

// Bytes from 0x80 up are accepted, so a Cyrillic name in UTF-8 passes byte by byte without
// decoding. The cast matters where char is signed: there such bytes are negative and would fail
// the comparison.
bool isIdentStart(char c)
{
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}
// Digits count only after the first byte, so "F1" is one name while "1F" is read as the number 1
// followed by the name F.
bool isIdentChar(char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes outside a-z pass unchanged, Cyrillic letters included. Since field() compares names folded
// this way, the Cyrillic part of a field name has to be written in the same case as in the table.
std::string upperAscii(std::string_view s)
{
    std::string r(s);
    for (char &c : r)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return r;
}

// Bounds the nesting of the parser and the height of the tree, so that a pathological text
// gets an error instead of exhausting the stack.
constexpr int kMaxDepth = 200;

// Works with one token of lookahead. Every grammar method starts with `tok_` on its first token
// and leaves it on the first token it did not use; a method that breaks this makes its caller
// misread the rest. A lower method binds tighter, and a loop in a method makes its operators group
// from the left.
class Parser
{
public:
    Parser(const BuildCtx &bc, const RecordSource &layout, const AliasResolver *aliases)
        : bc_(bc), s_(bc.text), layout_(layout), aliases_(aliases)
    {
        // The grammar expects a current token, so the first one is read here; a bad first
        // character therefore throws from the constructor.
        next();
    }

    NodePtr parseAll()
    {
        NodePtr n = parseOr();
        // parseOr() stops at the first token it cannot use, so "a b" would otherwise be accepted
        // as "a" with the rest ignored.
        if (tok_.kind != Tok::End)
            fail(tok_.pos, "лишний текст «" + std::string(s_.substr(tok_.pos)) + "»");
        return n;
    }

private:
    // Being [[noreturn]], it may end a branch that has no value to return, as in parsePrimary()
    // and the default case of lexOperator().
    [[noreturn]] void fail(size_t pos, const std::string &what) { throwSyntax(bc_, pos, what); }

    // Counts the open levels of recursion; the destructor gives the level back on return and when
    // an exception unwinds the stack.
    struct Nesting
    {
        Parser &p;
        explicit Nesting(Parser &parser) : p(parser)
        {
            // One pair of parentheses costs two levels, one in parseUnary() and one in
            // parsePrimary(). A plain value inside 99 pairs needs 2 * 99 + 1 = 199 and passes; 100
            // pairs need 201 and fail.
            if (++p.nesting_ > kMaxDepth)
                p.fail(p.tok_.pos, "выражение слишком сложное");
        }
        ~Nesting() { --p.nesting_; }
    };

    // Sets the height of a new node from its children and checks it.
    NodePtr grown(NodePtr n, std::initializer_list<const ExprNode *> children, size_t pos)
    {
        int d = 0;
        for (const ExprNode *c : children)
            d = std::max(d, c->depth);
        n->depth = d + 1;
        if (n->depth > kMaxDepth)
            fail(pos, "выражение слишком сложное");
        return n;
    }

    // Joins two operands and checks the height of the result. A flat chain such as a+b+c+d opens
    // no deeper recursion, yet each operator puts the earlier ones one level further down on the
    // left, so this check is what bounds it, not Nesting.
    NodePtr binary(BinOp op, NodePtr l, NodePtr r, const char *text, size_t pos)
    {
        const ExprNode *lp = l.get(), *rp = r.get();
        // Read before the operands are moved into makeBinary(), after which `l` and `r` no longer
        // hold them.
        int d = std::max(lp->depth, rp->depth);
        NodePtr n = makeBinary(bc_, op, std::move(l), std::move(r), text);
        n->depth = d + 1;
        if (n->depth > kMaxDepth)
            fail(pos, "выражение слишком сложное");
        return n;
    }

    // ---- lexer ------------------------------------------------------------------------------

    // The dotted word at `at` (".AND.", ".t."): its upper-case letters, "" when there is none.
    std::string dottedWord(size_t at) const
    {
        if (at >= s_.size() || s_[at] != '.')
            return {};
        size_t e = at + 1;
        while (e < s_.size() && ((s_[e] >= 'A' && s_[e] <= 'Z') || (s_[e] >= 'a' && s_[e] <= 'z')))
            ++e;
        // A closing point and at least one letter are required, so ".AND" at the end of the text
        // and ".." give "".
        if (e >= s_.size() || s_[e] != '.' || e == at + 1)
            return {};
        std::string w = upperAscii(s_.substr(at + 1, e - at - 1));
        // Other words are refused even with both points, which lets the callers treat such a point
        // as part of a number or of ALIAS.FIELD.
        static const char *const words[] = {"AND", "OR", "NOT", "T", "F", "Y", "N"};
        for (const char *ok : words)
            if (w == ok)
                return w;
        return {};
    }

    // Replaces `tok_` with the token at `pos_` and moves `pos_` behind it. The first character
    // picks the lexer, and the order of the tests matters where a point is concerned.
    void next()
    {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
        // Starting from a clean token keeps the text, decimals or aliasDot of the previous one
        // from leaking into this one.
        tok_ = Token{};
        tok_.pos = pos_;
        if (pos_ >= s_.size())
            return;
        char c = s_[pos_];
        if (c == '"' || c == '\'' || c == '[')
            return lexString(c == '[' ? ']' : c);
        if (c == '{')
            return lexDate();
        // Tested before the lone point, so ".5" is a number and does not reach lexDotted(), which
        // would refuse it.
        if (isDigit(c) || (c == '.' && pos_ + 1 < s_.size() && isDigit(s_[pos_ + 1])))
            return lexNumber();
        if (c == '.')
            return lexDotted();
        if (isIdentStart(c))
            return lexIdent();
        lexOperator(c);
    }

    // There are no escapes: the first `close` byte ends the literal, so a quote is written inside
    // another kind of delimiter, as in "it's". All closers are ASCII and cannot match in the
    // middle of a UTF-8 character. The content stays UTF-8 until parsePrimary() encodes it.
    void lexString(char close)
    {
        size_t end = s_.find(close, pos_ + 1);
        if (end == std::string_view::npos)
            fail(pos_, "незакрытая строка");
        tok_.kind = Tok::String;
        tok_.text = std::string(s_.substr(pos_ + 1, end - pos_ - 1));
        pos_ = end + 1;
    }

    void lexDate()
    {
        size_t end = s_.find('}', pos_);
        if (end == std::string_view::npos)
            fail(pos_, "незакрытая дата");
        std::string_view body = s_.substr(pos_ + 1, end - pos_ - 1);
        tok_.kind = Tok::Date;
        // A body of nothing but blanks and separators leaves the date at 0, the empty date. Past
        // this test the body has at least one byte, so body[0] can be read.
        if (body.find_first_not_of(" ./-") != std::string_view::npos) {
            tok_.date = body[0] == '^' ? isoDate(body.substr(1)) : jdn::fromDtoc(body);
            // A zero result means the text is no date; it must not slip through as the empty date.
            if (tok_.date == 0)
                fail(pos_, "неверная дата {" + std::string(body) + "}");
        }
        pos_ = end + 1;
    }

    // {^yyyy-mm-dd}
    static int32_t isoDate(std::string_view b)
    {
        // Values and digit counts of year, month and day. The counts let the end of the method
        // insist on a four-digit year: 2024-2-5 is accepted, 24-02-05 is not.
        int part[3] = {0, 0, 0}, len[3] = {0, 0, 0};
        size_t i = 0;
        for (int p = 0; p < 3; ++p) {
            // At most four digits are taken for each part, so the int cannot overflow; a fifth
            // digit then fails the separator or the end-of-text test.
            while (i < b.size() && isDigit(b[i]) && len[p] < 4) {
                part[p] = part[p] * 10 + (b[i++] - '0');
                ++len[p];
            }
            if (len[p] == 0 ||
                (p < 2 && (i >= b.size() || (b[i] != '-' && b[i] != '/' && b[i] != '.'))))
                return 0;
            if (p < 2)
                ++i;
        }
        // Blanks may follow the day, but anything else after it makes the date invalid.
        while (i < b.size() && b[i] == ' ')
            ++i;
        return i == b.size() && len[0] == 4 ? jdn::fromYmd(part[0], part[1], part[2]) : 0;
    }

    // Reached with a digit or with a point followed by a digit; in the second case the first loop
    // reads nothing and the fraction loop does the work, so ".5" gives 0.5 with one decimal.
    void lexNumber()
    {
        size_t start = pos_;
        while (pos_ < s_.size() && isDigit(s_[pos_]))
            ++pos_;
        int dec = 0;
        // A point belongs to the number unless it starts a dotted word or a name:
        // "300.and." is 300 .AND., while "12." is 12.
        if (pos_ < s_.size() && s_[pos_] == '.' && dottedWord(pos_).empty() &&
            !(pos_ + 1 < s_.size() && isIdentStart(s_[pos_ + 1]))) {
            ++pos_;
            while (pos_ < s_.size() && isDigit(s_[pos_])) {
                ++pos_;
                ++dec;
            }
        }
        tok_.kind = Tok::Number;
        // The slice holds just digits and at most one point, so exprnum::parse() reads all of it.
        tok_.number = exprnum::parse(s_.substr(start, pos_ - start));
        tok_.decimals = dec;
    }

    void lexDotted()
    {
        std::string w = dottedWord(pos_);
        if (w.empty())
            fail(pos_, "непонятный символ «.»");
        // dottedWord() returns the letters alone; the 2 covers the points on both sides.
        pos_ += w.size() + 2;
        // After AND, OR, NOT, T and Y, the words left in dottedWord()'s list are F and N, hence
        // False.
        tok_.kind = w == "AND"               ? Tok::And
                    : w == "OR"              ? Tok::Or
                    : w == "NOT"             ? Tok::Not
                    : (w == "T" || w == "Y") ? Tok::True
                                             : Tok::False;
    }

    void lexIdent()
    {
        size_t start = pos_;
        while (pos_ < s_.size() && isIdentChar(s_[pos_]))
            ++pos_;
        tok_.text = std::string(s_.substr(start, pos_ - start));
        std::string up = upperAscii(tok_.text);
        // These words are reserved in every position, so a field or alias named AND, OR or NOT
        // cannot be written as an identifier.
        if (up == "AND" || up == "OR" || up == "NOT") {
            tok_.kind = up == "AND" ? Tok::And : up == "OR" ? Tok::Or : Tok::Not;
            return;
        }
        tok_.kind = Tok::Ident;
        // ALIAS.FIELD, but not FIELD.AND. nor FIELD.T.
        if (pos_ + 1 < s_.size() && s_[pos_] == '.' && isIdentStart(s_[pos_ + 1]) &&
            dottedWord(pos_).empty()) {
            // The point is consumed here, so the next token is the field name itself; parseName()
            // relies on that and skips a separator just for "->".
            tok_.aliasDot = true;
            ++pos_;
        }
    }

    // Tries the two-character form first, so "a<=b" is not split into "<" and "=". The characters
    // must touch: "- >" is a minus and a greater-than sign.
    void lexOperator(char c)
    {
        auto two = [&](char second) { return pos_ + 1 < s_.size() && s_[pos_ + 1] == second; };
        Tok k;
        size_t len = 1;
        switch (c) {
        case '(':
            k = Tok::LParen;
            break;
        case ')':
            k = Tok::RParen;
            break;
        case ',':
            k = Tok::Comma;
            break;
        case '+':
            k = Tok::Plus;
            break;
        case '/':
            k = Tok::Slash;
            break;
        case '%':
            k = Tok::Percent;
            break;
        case '^':
            k = Tok::Pow;
            break;
        case '$':
            k = Tok::Dollar;
            break;
        case '#':
            k = Tok::Ne;
            break;
        case '-':
            k = two('>') ? Tok::Arrow : Tok::Minus;
            len = two('>') ? 2 : 1;
            break;
        case '*':
            k = two('*') ? Tok::Pow : Tok::Star;
            len = two('*') ? 2 : 1;
            break;
        case '=':
            k = two('=') ? Tok::EqEq : Tok::Eq;
            len = two('=') ? 2 : 1;
            break;
        case '!':
            k = two('=') ? Tok::Ne : Tok::Not;
            len = two('=') ? 2 : 1;
            break;
        case '<':
            k = two('=') ? Tok::Le : two('>') ? Tok::Ne : Tok::Lt;
            len = two('=') || two('>') ? 2 : 1;
            break;
        case '>':
            k = two('=') ? Tok::Ge : Tok::Gt;
            len = two('=') ? 2 : 1;
            break;
        default:
            // Bytes from 0x80 up went to lexIdent(), so `c` is ASCII here and a one-byte string is
            // a whole character.
            fail(pos_, "непонятный символ «" + std::string(1, c) + "»");
        }
        tok_.kind = k;
        pos_ += len;
    }

    // ---- grammar ----------------------------------------------------------------------------

    NodePtr parseOr()
    {
        // OR binds loosest, so each side is a full AND chain: a OR b AND c is a OR (b AND c).
        NodePtr l = parseAnd();
        while (tok_.kind == Tok::Or) {
            next();
            l = binary(BinOp::Or, std::move(l), parseAnd(), "OR", tok_.pos);
        }
        return l;
    }

    NodePtr parseAnd()
    {
        NodePtr l = parseNot();
        while (tok_.kind == Tok::And) {
            next();
            l = binary(BinOp::And, std::move(l), parseNot(), "AND", tok_.pos);
        }
        return l;
    }

    // The operand is a whole relation, so NOT a = b means NOT (a = b). Since no lower level knows
    // Not, "a = NOT b" needs parentheses around NOT b.
    NodePtr parseNot()
    {
        if (tok_.kind != Tok::Not)
            return parseRelation();
        // NOT NOT NOT ... recurses here without passing parseUnary(), so it needs a guard of its
        // own.
        Nesting guard(*this);
        size_t pos = tok_.pos;
        next();
        NodePtr n = parseNot();
        const ExprNode *child = n.get();
        return grown(makeNot(bc_, std::move(n)), {child}, pos);
    }

    // All relations share one level and group from the left: a = b = c compares the result of a =
    // b with c.
    NodePtr parseRelation()
    {
        NodePtr l = parseSum();
        for (;;) {
            BinOp op;
            const char *text;
            switch (tok_.kind) {
            case Tok::Eq:
                op = BinOp::Eq, text = "=";
                break;
            case Tok::EqEq:
                op = BinOp::EqEq, text = "==";
                break;
            case Tok::Ne:
                op = BinOp::Ne, text = "<>";
                break;
            case Tok::Lt:
                op = BinOp::Lt, text = "<";
                break;
            case Tok::Gt:
                op = BinOp::Gt, text = ">";
                break;
            case Tok::Le:
                op = BinOp::Le, text = "<=";
                break;
            case Tok::Ge:
                op = BinOp::Ge, text = ">=";
                break;
            case Tok::Dollar:
                op = BinOp::Contains, text = "$";
                break;
            default:
                // The way out of the loop; past the switch `op` and `text` are therefore set in
                // every case.
                return l;
            }
            next();
            l = binary(op, std::move(l), parseSum(), text, tok_.pos);
        }
    }

    NodePtr parseSum()
    {
        NodePtr l = parseProduct();
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            // Remembered now because next() overwrites `tok_` with the first token of the right
            // operand.
            bool plus = tok_.kind == Tok::Plus;
            next();
            l = binary(plus ? BinOp::Add : BinOp::Sub, std::move(l), parseProduct(),
                       plus ? "+" : "-", tok_.pos);
        }
        return l;
    }

    // Operands are unary expressions, so a * -b needs no parentheses, and a / b * c is (a / b) *
    // c.
    NodePtr parseProduct()
    {
        NodePtr l = parseUnary();
        for (;;) {
            Tok k = tok_.kind;
            if (k != Tok::Star && k != Tok::Slash && k != Tok::Percent)
                return l;
            next();
            BinOp op = k == Tok::Star ? BinOp::Mul : k == Tok::Slash ? BinOp::Div : BinOp::Mod;
            l = binary(op, std::move(l), parseUnary(),
                       k == Tok::Star    ? "*"
                       : k == Tok::Slash ? "/"
                                         : "%",
                       tok_.pos);
        }
    }

    NodePtr parseUnary()
    {
        // Parentheses, call arguments, signs and powers all come back through this method, so this
        // guard bounds their recursion.
        Nesting guard(*this);
        if (tok_.kind == Tok::Minus) {
            size_t pos = tok_.pos;
            next();
            // The operand includes any power, so -2**2 is -(2**2) = -4.
            NodePtr n = parseUnary();
            const ExprNode *child = n.get();
            return grown(makeNegate(bc_, std::move(n)), {child}, pos);
        }
        if (tok_.kind == Tok::Plus) {
            next();
            NodePtr n = parseUnary();
            // A unary plus leaves no node behind, so the operand's type has to be checked here or
            // +"abc" would pass as text.
            if (n->type != ExprType::Numeric)
                throwTypeMismatch(bc_.text, "унарный +");
            return n;
        }
        return parsePower();
    }

    NodePtr parsePower()
    {
        NodePtr l = parsePrimary();
        while (tok_.kind == Tok::Pow) {
            next();
            // The right side goes through parseUnary(), which permits 2**-1 and takes any further
            // power with it: 2**3**2 is 2**(3**2) = 512.
            l = binary(BinOp::Pow, std::move(l), parseUnary(), "**", tok_.pos);
        }
        return l;
    }

    void expect(Tok k, const char *what)
    {
        if (tok_.kind != k)
            fail(tok_.pos, std::string("ожидается «") + what + "»");
        next();
    }

    NodePtr parsePrimary()
    {
        // A copy, because next() replaces `tok_` while the literal's value or the name is still
        // needed.
        Token t = tok_;
        switch (t.kind) {
        case Tok::Number:
            next();
            return makeNumberLiteral(t.number, t.decimals);
        case Tok::String: {
            // Literals are stored in the code page of the table so that they match the bytes of
            // its fields; a character that code page lacks is reported at the start of the
            // literal.
            Encoded e = fromUtf8(t.text, bc_.cp);
            if (!e.ok) {
                std::string ch;
                appendUtf8(ch, e.bad);
                fail(t.pos, "символ «" + ch + "» нельзя записать в кодировке таблицы");
            }
            next();
            return makeCharLiteral(std::move(e.bytes));
        }
        case Tok::Date:
            next();
            return makeDateLiteral(t.date);
        case Tok::True:
        case Tok::False:
            next();
            return makeLogicalLiteral(t.kind == Tok::True);
        case Tok::LParen: {
            Nesting guard(*this);
            next();
            NodePtr n = parseOr();
            expect(Tok::RParen, ")");
            return n;
        }
        case Tok::Ident:
            next();
            return parseName(t);
        case Tok::End:
            fail(t.pos, "выражение не закончено");
        default:
            fail(t.pos, "ожидается значение");
        }
    }

    // `name` has already been consumed, and the token after it decides: "(" makes a call, an alias
    // mark a field of another table, anything else a field of `layout_`. A field may therefore
    // share its name with a function.
    NodePtr parseName(const Token &name)
    {
        if (tok_.kind == Tok::LParen && !name.aliasDot) {
            Nesting guard(*this);
            next();
            std::vector<NodePtr> args;
            // F() has no arguments; after a comma a value is required, so F(a,) fails in
            // parsePrimary().
            if (tok_.kind != Tok::RParen) {
                args.push_back(parseOr());
                while (tok_.kind == Tok::Comma) {
                    next();
                    args.push_back(parseOr());
                }
            }
            expect(Tok::RParen, ")");
            int d = 0;
            for (const NodePtr &a : args)
                d = std::max(d, a->depth);
            NodePtr n = makeCall(bc_, name.pos, name.text, std::move(args));
            // The larger value wins, so a height set by makeCall() is not lowered; a call without
            // arguments gets at least 1.
            n->depth = std::max(n->depth, d + 1);
            if (n->depth > kMaxDepth)
                fail(name.pos, "выражение слишком сложное");
            return n;
        }
        if (name.aliasDot || tok_.kind == Tok::Arrow) {
            if (!name.aliasDot)
                next();
            Token field = tok_;
            if (field.kind != Tok::Ident)
                fail(field.pos, "ожидается имя поля");
            next();
            return aliasField(name.text, field.text);
        }
        return field(layout_, name.text, {});
    }

    NodePtr aliasField(const std::string &alias, const std::string &name)
    {
        // Without a resolver no alias is known, and the error is the same as for a table that is
        // not open.
        const RecordSource *src = aliases_ ? aliases_->resolve(alias) : nullptr;
        if (!src)
            throw Error(ErrorCode::UnknownAlias,
                        "Таблица «" + alias + "» не открыта (выражение «" + bc_.text + "»)");
        return field(*src, name, alias);
    }

    NodePtr field(const RecordSource &src, const std::string &name, std::string alias)
    {
        std::string up = upperAscii(name);
        const std::vector<FieldInfo> &fields = src.fields();
        // Linear search; of two fields with the same folded name the first one wins. The index `i`
        // goes into the node with the field's description.
        for (size_t i = 0; i < fields.size(); ++i)
            if (upperAscii(fields[i].name) == up)
                return makeField(fields[i], int(i), std::move(alias));
        throw Error(ErrorCode::UnknownField, "Поле «" + (alias.empty() ? "" : alias + "->") + name +
                                                 "» не найдено (выражение «" + bc_.text + "»)");
    }

    const BuildCtx &bc_;
    // A view into bc_.text, so the BuildCtx has to outlive the parser.
    std::string_view s_;
    const RecordSource &layout_;
    const AliasResolver *aliases_;
    // First byte not yet read by the lexer, just behind `tok_`.
    size_t pos_ = 0;
    Token tok_;
    int nesting_ = 0;
};

} // namespace

// The parser lives for this one call. A blank text is an error too: its first token is End, where
// parsePrimary() expects a value.
NodePtr parseExpression(const BuildCtx &bc, const RecordSource &layout,
                        const AliasResolver *aliases)
{
    return Parser(bc, layout, aliases).parseAll();
}

} // namespace xbase::expr_detail
