// Inside the expression engine: the typed node tree a compiled expression is made of.
//
// Every node has a static type and answers through the method of that type only. Character
// nodes append their result to one evaluation buffer; a node that needs temporary text appends
// it to the same buffer and cuts the buffer back to where it started when done. So evaluating
// the usual key and filter shapes allocates nothing once the buffer has grown.
#pragma once

#include "xbase/expr.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

struct EvalCtx
{
    const RecordSource *rec = nullptr;
    const AliasResolver *aliases = nullptr;
    std::string *buf = nullptr; // character results are appended here
    bool exact = false;
    const std::string *text = nullptr; // the expression, for run-time error messages
    CodePage cp = CodePage::Cp866;     // of the table the expression was compiled for
};

// A piece of a key built straight from the stored bytes of the evaluated table's record (see
// ExprNode::keyPieces).
struct KeyPiece
{
    enum class Kind
    {
        Copy,   // the field's bytes as stored
        Map,    // each byte of the field through `map` (UPPER, LOWER)
        Integer // STR(field, width) of an integer field whose digits are canonical
    };
    Kind kind = Kind::Copy;
    size_t offset = 0, length = 0; // the field's bytes in the record
    int width = 0;
    const std::array<unsigned char, 256> *map = nullptr; // owned by the node that made it
};

struct ExprNode
{
    ExprType type;
    // Decimals a number shows when turned into text without a width (TRANSFORM, PADL):
    // a field's own, a literal's, and what arithmetic makes of them.
    int decimals = 0;
    // The field type letter for a plain field of the evaluated table, 0 for anything else:
    // lets key shapes like STR(N field, w) and DTOS(D field) read the stored bytes directly.
    char fieldType = 0;
    // Height of the subtree: evaluation recurses this deep, so the parser bounds it.
    int depth = 1;

    explicit ExprNode(ExprType t, int dec = 0) : type(t), decimals(dec) {}
    virtual ~ExprNode() = default;
    ExprNode(const ExprNode &) = delete;
    ExprNode &operator=(const ExprNode &) = delete;

    virtual double num(EvalCtx &ctx) const;
    virtual int32_t date(EvalCtx &ctx) const;
    virtual bool log(EvalCtx &ctx) const;
    virtual void str(EvalCtx &ctx) const;

    // The stored bytes of a plain field (empty when the record is too short to hold them).
    virtual std::string_view rawBytes(EvalCtx &) const { return {}; }
    // The literal text of a character constant, nullptr for anything else.
    virtual const std::string *constantText() const { return nullptr; }
    // The value of a number literal, nullptr for anything else.
    virtual const double *constantNumber() const { return nullptr; }
    // Where a plain field of the evaluated table stands in the record; false for any other node.
    virtual bool fieldPlace(size_t &offset, size_t &length) const { return false; }
    // Appends the pieces that give this node's text from the record bytes alone, for the key
    // shapes of the base's tags: fields, UPPER and LOWER of a field, STR of an integer field,
    // joined with +. False for any other node.
    virtual bool keyPieces(std::vector<KeyPiece> &) const { return false; }
};

using NodePtr = std::unique_ptr<ExprNode>;

namespace expr_detail {

// What building a node needs to know about the compilation.
struct BuildCtx
{
    const std::string &text; // the expression as written (UTF-8)
    CodePage cp;             // code page of the table's character values
    bool indexKey;           // DATE() and TIME() are refused in keys
};

[[noreturn]] void throwSyntax(const BuildCtx &b, size_t pos, const std::string &what);
[[noreturn]] void throwTypeMismatch(const std::string &text, const std::string &what);
[[noreturn]] void throwRuntime(const EvalCtx &ctx, const std::string &what);

// The digits of an integer field's stored bytes when STR(field, width) shows them as they are
// (blanks trimmed, no leading zero, no "-0", at most `width` of them); nullopt otherwise.
std::optional<std::string_view> canonicalInteger(std::string_view stored, int width);

// Each of `n` bytes through `map` (from and to may be the same).
void mapBytes(const char *from, size_t n, const std::array<unsigned char, 256> &map, char *to);

// Appends a character node's result and returns where it starts in the buffer.
inline size_t appendStr(EvalCtx &ctx, const ExprNode &n)
{
    size_t at = ctx.buf->size();
    n.str(ctx);
    return at;
}

// Comparison of two values of one type: <0, 0, >0. For character values `exactEq` selects
// `==` (same bytes, same length); otherwise EXACT decides how lengths count.
int compareChar(std::string_view a, std::string_view b, bool exact);
int compareValues(EvalCtx &ctx, const ExprNode &a, const ExprNode &b);

// Node factories used by the parser.
NodePtr makeField(const FieldInfo &f, int index, std::string alias);
NodePtr makeCharLiteral(std::string bytes);
NodePtr makeNumberLiteral(double v, int decimals);
NodePtr makeDateLiteral(int32_t jdn);
NodePtr makeLogicalLiteral(bool v);

enum class BinOp
{
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Pow,
    Eq,
    EqEq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Contains,
    And,
    Or
};
NodePtr makeBinary(const BuildCtx &b, BinOp op, NodePtr l, NodePtr r, const char *opText);
NodePtr makeNegate(const BuildCtx &b, NodePtr n);
NodePtr makeNot(const BuildCtx &b, NodePtr n);

// A function call: name as written, arguments compiled. Unknown names, wrong argument counts
// and argument types are compile errors.
NodePtr makeCall(const BuildCtx &b, size_t pos, const std::string &name, std::vector<NodePtr> args);

} // namespace expr_detail
} // namespace xbase
